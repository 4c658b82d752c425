// Failure injection for tests: the next calls of one kind (optionally on one
// object only) answer a failure code instead of doing their work.
#pragma once

#include "platform/audio/types.h"

namespace platform::audio {

enum class Call {
    CreateDevice,
    Initialize,
    SetCooperativeLevel,
    CreateSoundBuffer,
    DuplicateSoundBuffer,
    SetFormat,
    GetFormat,
    Lock,
    Unlock,
    Play,
    Stop,
    GetCurrentPosition,
    SetCurrentPosition,
    GetStatus,
    SetVolume,
    GetVolume,
    GetCaps,
};

// After `skip` further calls of `call` that succeed, the next `count` calls
// answer `result` and change nothing. With `object` set, only calls on that
// device or buffer count.
void FailNext(Call call, Result result, const void* object = nullptr, int count = 1, int skip = 0);
void ClearFailures();

// The failure a call must answer now, or Ok; counts the call.
Result TakeInjectedFailure(Call call, const void* object);

}  // namespace platform::audio
