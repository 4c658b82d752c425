// RIFF/WAVE files: the "fmt " chunk first, then the "data" chunk, with at most
// one other chunk between them.
#pragma once

#include "audio/sound_loader.h"

#include <fstream>

namespace Snd {

class WavLoader : public SoundLoader {
public:
    WavLoader();
    ~WavLoader() override;

    bool Open(const std::string& name) override;
    void Close() override;
    void Suspend() override;
    void Resume() override;
    const WaveFormat* GetFormat() override { return &format; }
    // Reads on past the end of the data chunk; callers bound their reads by GetSize.
    uint32_t Read(void* destination, uint32_t bytes) override;
    uint32_t GetSize() override { return dataSize; }
    void Seek(uint32_t offset) override;
    SoundLoader* Clone() override;

private:
    void OpenStream();

    std::string name;
    std::ifstream stream;
    std::streamoff dataStart = 0;
    uint32_t dataSize = 0;  // whole sample frames
    std::streamoff rememberedPosition = 0;
    WaveFormat format{};
};

}  // namespace Snd
