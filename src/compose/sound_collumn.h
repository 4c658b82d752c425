// SoundCollumn: one sound file of a composition, through a SoundTemplate the
// column owns, with one cell per frame that starts, stops or re-fades the
// column's sample.
#pragma once

#include <cstdint>
#include <string>

class CCompose;
class SoundTemplate;
struct SoundCollumnCell;

class SoundCollumn {
public:
    SoundCollumn() = default;
    // Destroys its template while that is still registered (a script may
    // delete it first, and shutdown deletes templates first).
    ~SoundCollumn();
    SoundCollumn(const SoundCollumn&) = delete;
    SoundCollumn& operator=(const SoundCollumn&) = delete;

    // Makes the column's template of that name for its file, with `volume` as
    // the template's volume, the column's streaming flag and no fade.
    void Load(const std::string& templateName, float volume = 1.0f);

    // The cell of frame f; null when the column has no cells or the index is outside them.
    SoundCollumnCell* GetCell(int32_t frame) const;
    void SetCompose(CCompose* owner) { compose = owner; }
    // The column's template, or null once it was destroyed: a template tells
    // its column when it goes (killSndTemplate, shutdown), so one a script
    // deleted is never reached through the column, even when another took
    // its name or its address.
    SoundTemplate* GetSoundTemplate() const { return soundTemplate; }
    void SetSoundTemplate(SoundTemplate* t);
    // Called by the column's template while it is being destroyed.
    void ForgetTemplate(const SoundTemplate* t);

    SoundTemplate* soundTemplate = nullptr;
    int32_t fileOffset = -1;  // the sound file name in the blob
    bool streaming = false;   // the template streams its file
    int32_t firstCell = -1;   // index of the cell of frame 0; negative = no cells
    CCompose* compose = nullptr;
    // The name the template was made with (for reports once it is gone).
    std::string templateName;
};
