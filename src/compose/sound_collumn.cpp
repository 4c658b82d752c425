#include "compose/sound_collumn.h"

#include "compose/compose.h"
#include "core/game.h"
#include "sound/sound_template.h"

SoundCollumn::~SoundCollumn() {
    NoThrowScope noThrow;
    delete GetSoundTemplate();
}

void SoundCollumn::Load(const std::string& name, float volume) {
    const char* file = compose ? compose->GetString(fileOffset) : nullptr;
    SetSoundTemplate(SoundTemplate::Create(name, file ? file : "", volume, streaming, SoundFade{}));
}

SoundCollumnCell* SoundCollumn::GetCell(int32_t frame) const {
    if (firstCell < 0 || !compose) return nullptr;
    return compose->GetSoundCell(int64_t{firstCell} + frame);
}

SoundTemplate* SoundCollumn::GetSoundTemplate() const {
    if (!soundTemplate) return nullptr;
    for (SoundTemplate* t : CGame::Instance().soundTemplates)
        if (t == soundTemplate && t->name == templateName) return t;
    return nullptr;
}

void SoundCollumn::SetSoundTemplate(SoundTemplate* t) {
    soundTemplate = t;
    templateName = t ? t->name : std::string();
}
