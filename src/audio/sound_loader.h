// A sound file opened for its PCM: the format record and the raw bytes, read
// from any position. Loaders are not locked themselves; whoever uses one holds
// the lock that guards it.
#pragma once

#include "platform/audio/types.h"

#include <cstdint>
#include <string>

namespace Snd {

using WaveFormat = platform::audio::WaveFormat;

class SoundLoader {
public:
    virtual ~SoundLoader();

    // True when the file is of this loader's kind (it is then open); false when
    // not (the file may still be open: Close it). Throws when it cannot be opened
    // or is a damaged file of this kind.
    virtual bool Open(const std::string& name) = 0;
    virtual void Close() = 0;
    // Lets go of the open file, remembering the position; Resume opens it again there.
    virtual void Suspend() = 0;
    virtual void Resume() = 0;
    virtual const WaveFormat* GetFormat() = 0;
    // Up to `bytes` bytes from the current position; answers how many came.
    virtual uint32_t Read(void* destination, uint32_t bytes) = 0;
    // PCM bytes of the sound.
    virtual uint32_t GetSize() = 0;
    // Moves to a byte of the PCM.
    virtual void Seek(uint32_t offset) = 0;
    // A new loader of the same sound, owned by the caller.
    virtual SoundLoader* Clone() = 0;
};

// The clone of a file loader: a new loader of the same kind that, when the
// file has a name, opens it and suspends at once (it holds no open file until
// it is resumed).
template <class Loader>
SoundLoader* CloneSuspended(const std::string& name) {
    auto* clone = new Loader();
    if (name.empty()) return clone;
    try {
        clone->Open(name);
        clone->Suspend();
    } catch (...) {
        delete clone;
        throw;
    }
    return clone;
}

}  // namespace Snd
