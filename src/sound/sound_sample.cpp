/*
 * Ties one play of a template to the object that makes it heard: its own copy of an in-memory
 * sound, or the stream lent by the template's container. The constructor settles volume and fade,
 * picks that object and joins CGame::soundSamples as its last step; the destructor stops the sound
 * and undoes the rest. Playback() hides which of the two kinds is in use, so the sound pass and
 * the script functions treat both alike.
 */
#include "sound/sound_sample.h"

#include "core/game.h"
#include "core/scenario.h"
#include "sound/sound_container.h"
#include "sound/sound_device.h"
#include "sound/sound_template.h"

#include <algorithm>
#include <cstdio>

namespace {

// Only the marker is replaced, so 0 is a real setting: with a template delay of 500, a given
// 9999999 yields 500 and a given 0 stays 0. A fade kind given as 0 thus switches the template's
// fade off for this sample.
template <class T>
T OrTemplate(T given, T fromTemplate) {
    return given == static_cast<T>(kTemplateValue) ? fromTemplate : given;
}

}  // namespace

SoundSample::SoundSample(const std::string& templateName, bool waitForEnd, int32_t loopCount, float sampleVolume,
                         int32_t from, int32_t to, const SoundFade& sampleFade)
    : loops(loopCount), wait(waitForEnd), fromMs(from), toMs(to) {
    CGame& game = CGame::Instance();
    soundTemplate = FindSoundTemplate(templateName);
    if (!soundTemplate) {
        game.Error("SoundSample error: not sound template %s!\n", templateName.c_str());
        return;
    }
    const SoundFade& defaults = soundTemplate->fade;
    volume = sampleVolume == kTemplateVolume ? soundTemplate->volume : sampleVolume;
    fade.kind = OrTemplate(sampleFade.kind, defaults.kind);
    fade.delay = OrTemplate(sampleFade.delay, defaults.delay);
    fade.ms = OrTemplate(sampleFade.ms, defaults.ms);
    fade.volume = sampleFade.volume == kTemplateVolume ? defaults.volume : sampleFade.volume;
    fade.stop = OrTemplate(sampleFade.stop, defaults.stop);

    SoundContainer* container = soundTemplate->container;
    // The container's kind decides, not what the template asked for, since a template may share a
    // container that another one loaded.
    if (container->streaming) {
        stream = container->stream.get();
    } else {
        // Its own copy of the sound, stopped, at the sample's volume.
        sound.reset(game.soundDevice->CreateSound(container->buffer.get()));
        sound->SetVolume(volume);
        sound->Stop();
    }

    // Comes after the sound calls, so that if one of them throws, no scenario is left waiting for
    // a sample that was never made.
    creator = game.currentScenario;
    if (creator && wait) creator->waiting = true;
    game.soundSamples.push_back(this);
    registered = true;
}

SoundSample::~SoundSample() {
    NoThrowScope noThrow;
    CGame& game = CGame::Instance();
    if (CSoundPlayback* playback = Playback()) {
        try {
            playback->Stop();
        } catch (const std::exception& e) {
            // A destructor cannot pass the audio library's failure on; the sound goes all the same.
            std::fprintf(stderr, "Pantomime: a sound sample did not stop: %s\n", e.what());
        }
    }
    sound.reset();
    // A sample whose construction stopped early is in no list and has made nobody wait.
    if (!registered) return;
    // The loops that delete samples rely on this erase: they do not step forward after a deletion
    // but expect the list to have shrunk.
    auto& list = game.soundSamples;
    const auto found = std::find(list.begin(), list.end(), this);
    if (found == list.end())
        game.Error("SoundSample destructor error: not found in array!\n");
    else
        list.erase(found);
    // The creator is null when no scenario was current or when ForgetScenarioInSoundSamples has
    // cleared it.
    if (wait && creator) creator->waiting = false;
}

SoundSample* SoundSample::Create(const std::string& templateName, bool wait, int32_t loops, float volume,
                                 int32_t fromMs, int32_t toMs, const SoundFade& fade, const std::string& sampleName) {
    auto* made = new SoundSample(templateName, wait, loops, volume, fromMs, toMs, fade);
    if (!made->IsComplete()) {
        delete made;
        return nullptr;
    }
    made->name = sampleName;
    return made;
}

// Null only for an incomplete sample. The stream belongs to the container, and stays valid because
// a template deletes its samples before it releases that container.
CSoundPlayback* SoundSample::Playback() const {
    if (stream) return stream;
    return sound.get();
}

bool SoundSample::StreamWithoutBuffer() const { return stream && !stream->HasPlaybackBuffer(); }

void SoundSample::SetPause(bool pause) {
    CSoundPlayback* playback = Playback();
    if (pause) {
        // A second pause keeps what the first one stopped.
        if (!paused) {
            // For a sample paused before its first start this is false, so resuming only clears
            // the flag and the next pass starts it.
            soundPaused = playback && playback->IsPlaying();
            if (soundPaused) playback->Pause();
        }
        paused = true;
        return;
    }
    // Resuming what no pause stopped would start a sound that has ended, or
    // one the pass has not started yet, from the start of its buffer.
    if (!paused) return;
    paused = false;
    if (soundPaused && playback) playback->Resume();
    soundPaused = false;
}

void SoundSample::Play() {
    CSoundPlayback* playback = Playback();
    if (!playback) return;
    // The pass lowers loops before it calls Play and turns 1 into -1, not 0. A count of 3
    // therefore plays with 2, 1 and -1, and no counted play is taken for an endless one.
    const bool loop = loops == 0;
    const auto from = static_cast<uint32_t>(fromMs), to = static_cast<uint32_t>(toMs);
    if (stream) {
        // A stream holds its playback buffer only from its Play on.
        stream->Play(from, to, loop);
        stream->SetVolume(volume);
    } else {
        sound->SetVolume(volume);
        sound->Play(from, to, loop);
    }
}

void SoundSample::Reset() {
    if (CSoundPlayback* playback = Playback()) playback->Reset();
}

// False before the first start as well as after an end; the pass tells them apart by loops, which
// is below 0 once the last play has begun.
bool SoundSample::IsPlaying() {
    CSoundPlayback* playback = Playback();
    return playback && playback->IsPlaying();
}

void SoundSample::SetVolume(float value) {
    volume = value;
    CSoundPlayback* playback = Playback();
    if (playback && !StreamWithoutBuffer()) playback->SetVolume(value);
}

float SoundSample::GetVolume() {
    CSoundPlayback* playback = Playback();
    if (!playback || StreamWithoutBuffer()) return volume;
    return playback->GetVolume();
}

void SoundSample::Fade(uint32_t ms, float value, bool stop, bool alt) {
    // The target is stored at once because Play sets this volume again: a replay after the fade
    // starts at the faded level.
    volume = value;
    CSoundPlayback* playback = Playback();
    if (ms == 0) {
        SetVolume(value);
    } else if (playback) {
        if (alt)
            playback->FadeToAlt(ms, value, stop);
        else
            playback->FadeTo(ms, value, stop);
    }
}

void SoundSample::FadeTo(uint32_t ms, float value, bool stop) { Fade(ms, value, stop, false); }

void SoundSample::FadeToAlt(uint32_t ms, float value, bool stop) { Fade(ms, value, stop, true); }

// New samples are appended, so among equal names the oldest is found.
SoundSample* FindSoundSample(const std::string& name) {
    for (SoundSample* s : CGame::Instance().soundSamples)
        if (s->name == name) return s;
    return nullptr;
}
