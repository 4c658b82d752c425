// A composition's sound columns: the composition sound pass, which runs the
// start frame's script and applies the sound cells of every frame the
// composition entered; the start cells of a mark; the samples' volumes.
// A column's sample is always looked up anew by its name, never held.
#include "compose/compose.h"

#include "core/game.h"
#include "sound/sound_sample.h"
#include "sound/sound_template.h"

#include <algorithm>

namespace {

constexpr float kSilent = 0.0001f;

bool IsRegistered(const CGame& game, const CCompose* c) {
    return std::find(game.composes.begin(), game.composes.end(), c) != game.composes.end();
}

SoundFade CellFade(const SoundCollumnCell& cell, float fadeVolume) {
    SoundFade fade;
    fade.kind = cell.fadeKind;
    fade.delay = cell.fadeDelay;
    fade.ms = cell.fadeMs;
    fade.volume = fadeVolume;
    fade.stop = cell.fadeStop ? 1 : 0;
    return fade;
}

}  // namespace

void CGame::ProcessComposeSounds() {
    const size_t bound = composes.size();
    for (size_t i = 0; i < bound && i < composes.size(); ++i) {
        CCompose* c = composes[i];
        // Frames entered just before a stop stay queued for the next play.
        if (!c->playing) continue;
        if (c->firstScriptDue) {
            c->firstScriptDue = false;
            const ComposeFrame* frame = c->GetFrame(c->currentFrame);
            const char* script = frame ? frame->GetText() : nullptr;
            if (script && *script) {
                currentComposeName = c->name;
                DoString(script);
                // The script may have destroyed the composition.
                if (!IsRegistered(*this, c)) continue;
            }
        }
        if (!c->playing || !c->soundsDue) continue;
        // The queue's length is read anew for every entry.
        for (size_t k = 0; k < c->enteredFrames.size(); ++k) {
            c->soundsDue = false;
            c->ApplySoundCells(c->enteredFrames[k]);
        }
        c->enteredFrames.clear();
    }
}

void CCompose::ApplySoundCells(int32_t frame) {
    CGame& game = CGame::Instance();
    const float global = game.globalComposeVolume;
    for (int32_t column = 0; column < GetSoundColumnCount(); ++column) {
        const SoundCollumnCell* cell = soundColumns[static_cast<size_t>(column)].GetCell(frame);
        if (!cell) {
            game.Error("SoundCollumnCell not found");
            return;
        }
        switch (cell->command) {
            case 1:
                // The timeline then waits for the time the start takes (ShiftComposeTimes).
                shiftOnSoundStart = true;
                StartColumnSample(column, *cell, cell->volume * global * volume, cell->fadeVolume * global * volume);
                break;
            case 2:
                delete FindColumnSample(column);
                break;
            case 3: {
                const std::string sampleName = name + "#sample" + std::to_string(column);
                const SoundFade fade = CellFade(*cell, global * cell->fadeVolume * volume);
                // Every sample of that name: the pass fires the fade when its time comes.
                for (SoundSample* s : game.soundSamples)
                    if (s->name == sampleName) s->fade = fade;
                break;
            }
            default:
                break;
        }
    }
}

void CCompose::StartSounds(const ComposeMark& mark) {
    const float global = CGame::Instance().globalComposeVolume;
    for (int32_t column = 0; column < GetSoundColumnCount(); ++column) {
        const SoundCollumnCell* cell = mark.GetSoundCell(column);
        // The composition's own volume takes no part in a jump's sounds.
        if (cell && cell->command == 1) StartColumnSample(column, *cell, cell->volume * global, cell->fadeVolume * global);
    }
}

void CCompose::StartColumnSample(int32_t column, const SoundCollumnCell& cell, float sampleVolume, float fadeVolume) {
    delete FindColumnSample(column);
    const SoundCollumn& owner = soundColumns[static_cast<size_t>(column)];
    // A template that a script deleted is not the column's any more, even
    // when another one took its name.
    const SoundTemplate* t = owner.GetSoundTemplate();
    if (!t) {
        CGame::Instance().Error("SoundSample error: not sound template %s!\n", owner.templateName.c_str());
        return;
    }
    SoundSample::Create(t->name, false, cell.loops, sampleVolume, cell.fromMs, cell.toMs, CellFade(cell, fadeVolume),
                        name + "#sample" + std::to_string(column));
}

void CCompose::StopSounds() {
    for (int32_t c = 0; c < GetSoundColumnCount(); ++c) delete FindColumnSample(c);
}

void CCompose::SetVolume(float ratio) {
    const float global = CGame::Instance().globalComposeVolume;
    for (int32_t column = 0; column < GetSoundColumnCount(); ++column) {
        SoundSample* s = FindColumnSample(column);
        if (!s) continue;
        float next = 0.0f;
        if (volume < kSilent)
            next = 0.0f;
        else if (ratio <= kSilent || s->GetVolume() <= kSilent)
            next = global * volume;
        else
            next = s->GetVolume() * ratio;
        // A pending fade keeps its target.
        s->SetVolume(next);
    }
}
