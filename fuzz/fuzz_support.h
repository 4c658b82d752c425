// What the fuzzing harnesses share: the input as a file a loader can open by
// name, and a game whose graphics device is open (textures are made, as after
// setGraphics).
#pragma once

#include "core/game.h"
#include "devices/graphic_device.h"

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
inline void OpenGameWithGraphics() {
    CGame& game = CGame::Instance();
    game.Init();
    if (!game.graphicDevice->Init(64, 48, false, false, "fuzz", nullptr, nullptr)) std::abort();
}

}  // namespace fuzz_support
