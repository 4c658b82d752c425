// A named sound definition: the sound file (through a shared SoundContainer),
// the default volume of its samples and the defaults of their pending fade; in
// CGame::soundTemplates while it lives.
#pragma once

#include "sound/sound_fade.h"

#include <string>

class SoundContainer;
class SoundCollumn;

class SoundTemplate {
public:
    // Finds the file by the data-file rule (lastFoundDir, then the search
    // directories) and shares the container already loaded from that path,
    // whatever its kind, or loads a new one (`streaming`: a stream, else in
    // memory). A taken name or a file found nowhere is a fatal error; when the
    // report returns, construction stops (IsComplete() false) and the template
    // is in no list: its maker deletes it. The audio library throws when the
    // file does not load.
    SoundTemplate(const std::string& name, const std::string& file, float volume, bool streaming,
                  const SoundFade& fade);
    // The samples of the template go first; then it releases its container
    // (deleted with its last use) and leaves the registry.
    ~SoundTemplate();
    SoundTemplate(const SoundTemplate&) = delete;
    SoundTemplate& operator=(const SoundTemplate&) = delete;

    // A new template, or null when construction stopped at a fatal report.
    static SoundTemplate* Create(const std::string& name, const std::string& file, float volume, bool streaming,
                                 const SoundFade& fade);

    bool IsComplete() const { return registered; }

    SoundContainer* container = nullptr;
    std::string name;
    std::string path;   // the file as found (directory + file name)
    float volume = 1.0f;
    SoundFade fade;
    // The composition sound column that made the template, or null; it hears
    // of the template's destruction (killSndTemplate, shutdown) through this.
    SoundCollumn* column = nullptr;

private:
    bool registered = false;
};

// The first template of exactly that name, or null.
SoundTemplate* FindSoundTemplate(const std::string& name);
