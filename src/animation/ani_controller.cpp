/*
 * Reads lines of frame, x and y into a controller's key list and answers what a bound animation
 * shows at its current frame. A drawing caller goes through DrawnFrame, which asks GetKey when a
 * controller is bound and otherwise takes the animation's own values. The controllers sit as raw
 * pointers in the game's list: construction loads first and registers last, and destruction
 * removes the bound animations before the entry.
 */
#include "animation/ani_controller.h"

#include "animation/animation.h"
#include "animation/layer_grid.h"
#include "core/game.h"
#include "core/registry_lists.h"
#include "platform/fs/fs.h"
#include "resources/text_field.h"

namespace {

// The key GetKey answers when its report returns.
constexpr AniControllerKey kKeyOutOfRange{1, 1, 1};

}  // namespace

AniController::AniController(const std::string& controllerName, const std::string& fileName)
    : name(controllerName) {
    CGame& game = CGame::Instance();
    // A taken name is reported once. If the report returns, this controller still loads and
    // registers, and FindAniController then answers it rather than the older one.
    for (const AniController* other : game.aniControllers)
        if (other->name == name) {
            game.Error("Controller with name %s already exist!\n", name.c_str());
            break;
        }
    Load(fileName);
    // Registering after Load means that an exception thrown while loading leaves no pointer to an
    // unfinished object in the list.
    game.aniControllers.push_back(this);
}

AniController::~AniController() {
    NoThrowScope noThrow;
    CGame& game = CGame::Instance();
    // The bound animations hold a raw pointer to this controller, which DrawnFrame follows, so
    // they must go first.
    layer_grid::DeleteAnimationsUsing([this](const CAnimation& a) { return a.aniController == this; });
    if (!registry_lists::Erase(game.aniControllers, this))
        game.Error("AniController destructor error: not found in array!\n");
}

bool AniController::Load(const std::string& fileName) {
    CGame& game = CGame::Instance();
    keys.clear();
    keyCount = 0;
    platform::fs::File file = platform::fs::OpenForReading(game.ResolveDataFile(fileName));
    if (!file) return true;

    // A count line without ";" reads -100: no keys, like a count of 0.
    std::string line;
    if (ReadTextLine(file.get(), line) != TextLine::Read) return true;
    const int32_t count = ParseIntField(line.c_str());
    if (count <= 0) return true;

    // Keys are numbered by their line. The list grows with the lines read, so
    // a count the file does not back asks for nothing.
    std::vector<AniControllerKey> read;
    for (int32_t i = 0; i < count; ++i) {
        const TextLine result = ReadTextLine(file.get(), line);
        // Both searches pass npos on. npos + 1 would wrap to 0 and search whatever the line holds
        // after a failed read.
        const size_t first = result == TextLine::Read ? line.find(';') : std::string::npos;
        const size_t second = first == std::string::npos ? std::string::npos : line.find(';', first + 1);
        if (second == std::string::npos) {
            const char* why = result == TextLine::EndOfFile ? "ends before it"
                              : result == TextLine::TooLong ? "is longer than 999 characters"
                                                            : "has no x or no y field";
            game.Error("Controller %s: %s holds %d keys, but key line %d %s\n", name.c_str(), fileName.c_str(),
                       count, i + 1, why);
            return true;
        }
        // The y field needs its own ";": the line end does not end it (-100).
        read.push_back({ParseIntField(line.c_str()), ParseIntField(line.c_str() + first + 1),
                        ParseIntField(line.c_str() + second + 1)});
    }
    // The keys are replaced only once the whole count was read, so a broken file never leaves a
    // partial list. A file of "1;" and then "7;40;60;" gives the one key {7, 40, 60}.
    keys = std::move(read);
    keyCount = count;
    return true;
}

// Both limits are tested because keys and keyCount are public and could be changed apart.
AniControllerKey AniController::GetKey(int32_t i) const {
    if (i >= 0 && i < keyCount && static_cast<size_t>(i) < keys.size()) return keys[static_cast<size_t>(i)];
    CGame::Instance().Error("Frame %d not in range 0 - %d of Controller with name %s \n", i, keyCount, name.c_str());
    return kKeyOutOfRange;
}

// With key 2 being {7, 40, 60}, a bound animation at currentFrame 2 shows frame 7 at (40, 60), and
// its own x and y play no part. A bound animation at currentFrame -1 ends in GetKey's report.
AniControllerKey DrawnFrame(const CAnimation& a) {
    if (a.aniController) return a.aniController->GetKey(a.currentFrame);
    return {a.currentFrame, a.x, a.y};
}

AniController* FindAniController(const std::string& name) {
    AniController* found = nullptr;
    for (AniController* controller : CGame::Instance().aniControllers)
        if (controller->name == name) found = controller;
    return found;
}

// Each destructor also erases its own entry from this list, so a plain loop over the list would be
// left with invalid iterators.
void CGame::FreeAniControllers() { registry_lists::DeleteAll(aniControllers); }
