/*
 * Ties a name to a sound file and keeps that file loaded once, however many templates use it. The
 * constructor checks name and file, finds or loads the container, counts itself in and registers
 * last. The destructor lets go of samples, container and registry entry in that order.
 */
#include "sound/sound_template.h"

#include "compose/sound_collumn.h"

#include "core/game.h"
#include "platform/fs/fs.h"
#include "sound/sound_container.h"
#include "sound/sound_registry.h"

#include <algorithm>

SoundTemplate::SoundTemplate(const std::string& templateName, const std::string& file, float defaultVolume,
                             bool streaming, const SoundFade& defaultFade)
    : name(templateName) {
    CGame& game = CGame::Instance();
    if (FindSoundTemplate(name)) {
        game.Error("Sound template with name %s already exist!\n", name.c_str());
        return;
    }
    const std::string found = game.ResolveDataFile(file);
    if (!platform::fs::CanOpenForReading(found)) {
        game.Error("There are no file %s !\n", file.c_str());
        return;
    }
    // From here on the path is the resolved one, which the search below compares with each
    // container's file.
    path = found;
    volume = defaultVolume;
    fade = defaultFade;

    auto& containers = game.soundContainers;
    const auto shared =
        std::find_if(containers.begin(), containers.end(), [this](const SoundContainer* c) { return c->file == path; });
    // A new container that fails to load throws before anything holds it.
    container = shared != containers.end() ? *shared : new SoundContainer(path, streaming);
    container->AddRef();
    game.soundTemplates.push_back(this);
    registered = true;
}

SoundTemplate::~SoundTemplate() {
    NoThrowScope noThrow;
    CGame& game = CGame::Instance();
    if (column) column->ForgetTemplate(this);
    // No sample outlives its template: it would keep the template's name and
    // the container's stream.
    sound_registry::DeleteSamplesOf(this);
    if (container) {
        container->Release();
        // Two templates on one path make the counter 2; the first to go leaves 1, the second
        // reaches 0 and deletes the container.
        if (container->counter == 0) delete container;
        container = nullptr;
    }
    // An incomplete template was never listed, and looking for it would raise the fatal report.
    if (registered)
        sound_registry::Unregister(game.soundTemplates, this, "SoundTemplate destructor error: not found in array!\n");
}

SoundTemplate* SoundTemplate::Create(const std::string& name, const std::string& file, float volume, bool streaming,
                                     const SoundFade& fade) {
    auto* made = new SoundTemplate(name, file, volume, streaming, fade);
    if (made->IsComplete()) return made;
    delete made;
    return nullptr;
}

// Also serves the constructor's check for a taken name, which works because a template registers
// only at its end.
SoundTemplate* FindSoundTemplate(const std::string& name) {
    for (SoundTemplate* t : CGame::Instance().soundTemplates)
        if (t->name == name) return t;
    return nullptr;
}
