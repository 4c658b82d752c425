/*
 * Applies group settings to the game's objects by name and finds data files along the search
 * paths. Pausing a group reaches animations, sound samples and scenarios in one call. File lookups
 * try the directories in order, and ResolveDataFile remembers where it last succeeded.
 */
#include "core/game.h"

#include "core/scenario.h"
#include "platform/clock/clock.h"
#include "platform/fs/fs.h"

#include <string>

namespace {

constexpr size_t kLineCapacity = 1000;  // 999 characters a line, its end included

}  // namespace

bool CGame::GroupTextMatches(const std::string& groupText, const std::string& name) {
    // A plain substring test: "door" matches "big_door_2", and an empty text matches every name.
    return groupText == "#ALL" || name.find(groupText) != std::string::npos;
}

AniTemplate* CGame::FindAniTemplate(const std::string& name) {
    auto found = aniTemplates.find(name);
    return found == aniTemplates.end() ? nullptr : found->second;
}

bool CGame::SetGroupLayer(const std::string& groupName, int32_t layer) {
    groupLayers.emplace(groupName, layer);  // an existing mapping keeps its layer
    return true;
}

void CGame::SetGroupPause(const std::string& groupText, bool pause) {
    const uint32_t now = platform::Now();
    PauseAnimationGroup(groupText, pause, now);
    PauseSoundSampleGroup(groupText, pause);
    for (Scenario* s : scenarios)
        if (GroupTextMatches(groupText, s->functionName)) s->groupPaused = pause;
}

int CGame::IsXSheet20File(const std::string& fileName) {
    for (const std::string& dir : searchPaths) {
        // The first directory where the file opens decides; -1 means none did.
        platform::fs::File file = platform::fs::OpenForReading(dir + fileName);
        if (!file) continue;
        std::string line;
        platform::fs::ReadLine(file.get(), line, kLineCapacity);
        const size_t cut = line.find(';');
        if (cut != std::string::npos) line.resize(cut);
        return line == "XSheet20" ? 2 : 1;
    }
    return -1;
}

std::string CGame::ResolveDataFile(const std::string& name) {
    // The last successful directory goes first, so a name present in two directories can resolve
    // differently after earlier lookups.
    std::string candidate = lastFoundDir + name;
    if (platform::fs::CanOpenForReading(candidate)) return candidate;
    for (const std::string& dir : searchPaths) {
        candidate = dir + name;
        if (platform::fs::CanOpenForReading(candidate)) {
            lastFoundDir = dir;
            return candidate;
        }
    }
    // Nothing opened: the caller gets the last path tried, not an empty string.
    return candidate;
}
