/*
 * Keeps the link between a column and its template the same at both ends: SetSoundTemplate writes
 * both, and a template being destroyed has its end cleared through ForgetTemplate.
 */
#include "compose/sound_collumn.h"

#include "compose/compose.h"
#include "core/game.h"
#include "sound/sound_template.h"

SoundCollumn::~SoundCollumn() {
    NoThrowScope noThrow;
    // Still the column's own: its destruction would have cleared the link.
    SoundTemplate* own = soundTemplate;
    SetSoundTemplate(nullptr);
    delete own;
}

void SoundCollumn::Load(const std::string& name, float volume) {
    const char* file = compose ? compose->GetString(fileOffset) : nullptr;
    SetSoundTemplate(SoundTemplate::Create(name, file ? file : "", volume, streaming, SoundFade{}));
}

SoundCollumnCell* SoundCollumn::GetCell(int32_t frame) const {
    if (firstCell < 0 || !compose) return nullptr;
    // Added in 64 bits, so that a large frame number cannot overflow before GetSoundCell gets the
    // index.
    return compose->GetSoundCell(int64_t{firstCell} + frame);
}

void SoundCollumn::SetSoundTemplate(SoundTemplate* t) {
    if (soundTemplate && soundTemplate->column == this) soundTemplate->column = nullptr;
    soundTemplate = t;
    if (t) {
        templateName = t->name;
        t->column = this;
    }
}

void SoundCollumn::ForgetTemplate(const SoundTemplate* t) {
    // Compared first, so a template the column has since replaced cannot clear the link to its
    // successor.
    if (soundTemplate == t) soundTemplate = nullptr;
}
