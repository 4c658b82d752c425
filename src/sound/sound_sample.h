// One play of a sound template: how often, which range, at which volume, with a
// fade that may wait for a delay, and whether the scenario that made it waits
// for its end. In CGame::soundSamples while it lives; the sound pass
// (CGame::ProcessSounds) starts it, replays it by its loops, fires its pending
// fade and deletes it once its last play has stopped.
#pragma once

#include "sound/sound_fade.h"

#include <cstdint>
#include <memory>
#include <string>

class CSound;
class CSoundPlayback;
class CSoundStream;
class Scenario;
class SoundTemplate;

class SoundSample {
public:
    // A sample of the template of exactly that name (none: a fatal error; when
    // the report returns, construction stops, IsComplete() is false, the sample
    // is in no list and its maker deletes it). `volume` kTemplateVolume and any
    // fade setting kTemplateValue take the template's value. Its creator is the
    // current scenario, which waits for it when `wait` is set. It is made
    // stopped: the next sound pass starts it.
    SoundSample(const std::string& templateName, bool wait, int32_t loops, float volume, int32_t fromMs,
                int32_t toMs, const SoundFade& fade);
    // Stops its sound (a shared stream stops for every sample of its container),
    // leaves the registry and releases a waiting creator.
    ~SoundSample();
    SoundSample(const SoundSample&) = delete;
    SoundSample& operator=(const SoundSample&) = delete;

    // A new sample named `sampleName`, or null when construction stopped at a fatal report.
    static SoundSample* Create(const std::string& templateName, bool wait, int32_t loops, float volume,
                               int32_t fromMs, int32_t toMs, const SoundFade& fade,
                               const std::string& sampleName = std::string());

    bool IsComplete() const { return registered; }

    // Pausing stores the flag and pauses the sound if it plays; resuming a
    // paused sample resumes only a sound that its pause stopped. The sound
    // pass skips a paused sample.
    void SetPause(bool pause);
    // Plays the range once, or endlessly when loops is 0, at the sample's volume.
    void Play();
    void Reset();
    bool IsPlaying();
    // Stores the volume and sets it; a stream without its playback buffer (not
    // started yet, or stopped between plays) only keeps it for the next Play.
    void SetVolume(float volume);
    // The sound's volume; the stored one for a stream without its playback buffer.
    float GetVolume();
    // Store `volume` and fade to it over `ms` (stopping at its end with `stop`);
    // `ms` 0 sets the volume at once and never stops.
    void FadeTo(uint32_t ms, float volume, bool stop);
    void FadeToAlt(uint32_t ms, float volume, bool stop);

    std::string name;  // empty unless its maker names it
    Scenario* creator = nullptr;
    SoundTemplate* soundTemplate = nullptr;
    std::unique_ptr<CSound> sound;  // its own copy of an in-memory template's sound
    CSoundStream* stream = nullptr; // the container's stream, shared by every sample of it
    // 0 plays endlessly; n above 0 plays n times; below 0: the last play has
    // begun, and the pass deletes the sample once it stops.
    int32_t loops = 1;
    bool paused = false;
    bool wait = false;
    float volume = 1.0f;
    int32_t fromMs = 0, toMs = 0;  // the range; to 0 plays to the end
    SoundFade fade;                // pending when its kind is 1 or -1
    int32_t start = -1;            // frameTime of the first start (latest restart when endless); -1 before

private:
    CSoundPlayback* Playback() const;
    bool StreamWithoutBuffer() const;
    void Fade(uint32_t ms, float volume, bool stop, bool alt);

    bool registered = false;
    bool soundPaused = false;  // the pause stopped a sound that was playing
};

// The first sample of exactly that name (unnamed samples have the empty name), or null.
SoundSample* FindSoundSample(const std::string& name);
