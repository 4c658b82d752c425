// One sound file loaded once, in memory or for streaming, and shared by every
// sound template that names the same file; in CGame::soundContainers while it
// lives. Its templates count their uses: the last one to go deletes it.
#pragma once

#include "sound/sound_device.h"

#include <cstdint>
#include <memory>
#include <string>

class SoundContainer {
public:
    // Makes a stream (`streaming`) or a buffer through the game's sound device
    // and loads the file into it; the audio library throws when it cannot. The
    // container enters the registry only once loaded.
    SoundContainer(const std::string& file, bool streaming);
    // Leaves the registry and deletes its buffer or stream.
    ~SoundContainer();
    SoundContainer(const SoundContainer&) = delete;
    SoundContainer& operator=(const SoundContainer&) = delete;

    void AddRef();
    // Reports a counter already below 0, then counts one use less.
    void Release();

    bool streaming;
    std::unique_ptr<CSoundBuffer> buffer;  // when not streaming
    std::unique_ptr<CSoundStream> stream;  // when streaming
    std::string file;                      // the path the file was found at
    int32_t counter = 0;                   // templates that use it

private:
    void Load();
};
