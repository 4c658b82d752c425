// The sound pass: once a frame it starts samples, replays them by their loops,
// fires their pending fades and deletes the finished ones. It learns that a
// sound ended by polling, so a sample is replayed or deleted in the first frame
// after its sound stopped.
#include "core/game.h"
#include "sound/sound_sample.h"

namespace {

bool FadePending(const SoundSample& s) { return s.fade.kind == 1 || s.fade.kind == -1; }

// Clock values compare by their signed 32-bit difference.
bool Due(uint32_t now, int32_t start, int32_t delay) {
    const uint32_t due = static_cast<uint32_t>(start) + static_cast<uint32_t>(delay);
    return static_cast<int32_t>(now - due) >= 0;
}

}  // namespace

void CGame::ProcessSounds() {
    for (size_t i = 0; i < soundSamples.size();) {
        SoundSample* s = soundSamples[i];
        if (s->paused) {
            ++i;
            continue;
        }
        if (s->IsPlaying()) {
            if (FadePending(*s) && Due(frameTime, s->start, s->fade.delay)) {
                const bool stop = s->fade.stop > 0;
                if (stop) s->loops = -1;
                const auto ms = static_cast<uint32_t>(s->fade.ms);
                if (s->fade.kind == 1)
                    s->FadeToAlt(ms, s->fade.volume, stop);
                else
                    s->FadeTo(ms, s->fade.volume, stop);
                s->fade.kind = 0;
            }
            ++i;
            continue;
        }
        if (s->loops < 0) {
            delete s;
            if (soundSamples.empty()) return;
            // The sample before the deleted one is visited again.
            if (i > 0) --i;
            continue;
        }
        if (s->loops > 0) {
            s->loops = s->loops - 1 == 0 ? -1 : s->loops - 1;
            s->Reset();
            s->Play();
            if (s->start == -1) s->start = static_cast<int32_t>(frameTime);
        } else {
            s->Reset();
            s->Play();
            s->start = static_cast<int32_t>(frameTime);
        }
        ++i;
    }
}
