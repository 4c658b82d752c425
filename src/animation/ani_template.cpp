/*
 * Binds a name and a set of default values to an image file, whose loaded container is shared
 * between templates. Construction finds the file, copies the defaults, refuses a taken name,
 * obtains a container and only then enters the game's map. Destruction removes the dependent
 * animations, gives up the container use and leaves the map. The registered flag tells the
 * destructor whether a map entry is its own to erase.
 */
#include "animation/ani_template.h"

#include "animation/layer_grid.h"
#include "core/game.h"
#include "platform/fs/fs.h"
#include "resources/image_container.h"

#include <cerrno>
#include <cstdio>

AniTemplate::AniTemplate(const std::string& templateName, const std::string& file,
                         const AniTemplateDefaults& defaults)
    : name(templateName) {
    CGame& game = CGame::Instance();
    if (!FindFile(file)) {
        registered = false;
        return;
    }

    subLayer = defaults.subLayer;
    firstFrame = defaults.firstFrame;
    lastFrame = defaults.lastFrame;
    fps = defaults.fps;
    stepFactor = defaults.stepFactor;
    startX = defaults.startX;
    startY = defaults.startY;
    endX = defaults.endX;
    endY = defaults.endY;
    speed = defaults.speed;
    frameWidth = defaults.frameWidth;
    frameHeight = defaults.frameHeight;
    pivotX = defaults.pivotX;
    pivotY = defaults.pivotY;

    if (game.FindAniTemplate(name)) {
        game.Error("Ani template with name %s already exist!\n", name.c_str());
        // A second template of a taken name would hold a use of its container
        // that nothing ever releases: it stops here, out of the map.
        registered = false;
        return;
    }

    // The frame size must be copied by now, because a newly made container is built with it.
    ShareOrCreateContainer(defaults.part);
    game.aniTemplates.emplace(name, this);
}

bool AniTemplate::FindFile(const std::string& file) {
    CGame& game = CGame::Instance();
    // The loaders' rule: lastFoundDir first, then the search directories.
    const std::string found = game.ResolveDataFile(file);
    // Cleared so that the report can't show an error number left by an earlier call.
    errno = 0;
    if (platform::fs::CanOpenForReading(found)) {
        path = found;
        return true;
    }
    // Saved at once, since the string building and printf below may change errno.
    const int lastError = errno;
    std::string directories;
    std::string tries;
    // Nothing is opened here: the loop only lists the directories and joined names for the report.
    for (const std::string& dir : game.searchPaths) {
        directories += dir + " ; ";
        tries += dir + file + " ; ";
    }
    std::printf("Can't load ani template %s\n", file.c_str());
    game.Error(" errno = %d Can't load ani template %s in %s \n withtries %s \n", lastError, file.c_str(),
               directories.c_str(), tries.c_str());
    return false;
}

// Looks for a container of the same path that already holds the wanted part or can be completed to
// hold it. A request for everything, meeting an At30 container loaded without shapes, loads just
// the shapes into it and shares it. The paths are compared as text, so two spellings of one file
// are not shared.
void AniTemplate::ShareOrCreateContainer(int32_t part) {
    CGame& game = CGame::Instance();
    for (ImageContainer* candidate : game.imageContainers) {
        if (candidate->fileName != path) continue;
        const int32_t mode = candidate->loadMode;
        const bool at30Family = candidate->kind == kImageKindAt30;
        if (mode == part || mode == kLoadEverything) {
            loadedPart = part;
        } else if (mode == kLoadWithoutShapes && at30Family &&
                   (part == kPartEverything || part == kPartWithoutGraphics)) {
            candidate->LoadShapesOnly(path);
            loadedPart = kPartEverything;
        } else if (mode == kLoadWithoutTextures && at30Family &&
                   (part == kPartEverything || part == kPartWithoutShapes)) {
            candidate->LoadTexturesOnly(path);
            loadedPart = kPartEverything;
        } else {
            // A container that doesn't fit doesn't end the search, as a later one of the same path
            // may.
            continue;
        }
        container = candidate;
        container->AddRef();
        return;
    }
    container = new ImageContainer(path, frameWidth, frameHeight, part);
    // The new container has the last word on the load mode and frame size, so its values replace
    // the requested ones.
    loadedPart = container->loadMode;
    frameWidth = container->frameWidth;
    frameHeight = container->frameHeight;
    container->AddRef();
}

AniTemplate::~AniTemplate() {
    NoThrowScope noThrow;
    // Animations reach the container through their template, so they must be gone before it is
    // released.
    CGame& game = CGame::Instance();
    // No animation outlives its template: those made from it go first.
    layer_grid::DeleteAnimationsOfTemplate(this);

    if (container) {
        // Balances the one AddRef made in ShareOrCreateContainer. A template whose construction
        // stopped early has no container and skips this.
        container->Release();
        if (container->GetRefCount() == 0) delete container;
        container = nullptr;
    }
    // False after a failed construction or Unregister, when a missing entry is expected and must
    // not be reported.
    if (registered) {
        const auto entry = game.aniTemplates.find(name);
        // Only this template's own entry is erased, never another's of the same name.
        if (entry == game.aniTemplates.end() || entry->second != this)
            game.Error("AniTemplate destructor error: not found in array!\n");
        else
            game.aniTemplates.erase(entry);
    }
}
