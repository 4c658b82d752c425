// What the fuzzing harnesses share: the input as a file a loader can open by
// name, and a game whose graphics device is open (textures are made, as after
// setGraphics).
#pragma once

#include "core/game.h"
#include "devices/graphic_device.h"

#include <fontconfig/fontconfig.h>
#include <sanitizer/lsan_interface.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace fuzz_support {

// An in-memory file, rewritten for every input, so that a run costs no disk writes.
class InputFile {
public:
    explicit InputFile(const char* name)
        : fd_(memfd_create(name, 0)), path_("/proc/self/fd/" + std::to_string(fd_)) {
        if (fd_ < 0) std::abort();
    }
    const std::string& Write(const uint8_t* data, size_t size) {
        if (ftruncate(fd_, 0) != 0 || pwrite(fd_, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
        return path_;
    }

private:
    int fd_;
    std::string path_;
};

// CGame with its devices made and the graphics device opened on a small window.
// The device's font starts fontconfig, whose configuration refers to some of
// its blocks only by offsets: a leak check while the harness runs (libFuzzer
// makes one after any input that ends with more blocks than it began with)
// would take them for leaks, though fontconfig gives them back at exit. The
// configuration is made here first, with those blocks left out of leak checks.
inline void OpenGameWithGraphics() {
    {
        __lsan::ScopedDisabler fontConfiguration;
        if (FcInit() != FcTrue) std::abort();
    }
    CGame& game = CGame::Instance();
    game.Init();
    if (!game.graphicDevice->Init(64, 48, false, false, "fuzz", nullptr, nullptr)) std::abort();
}

}  // namespace fuzz_support
