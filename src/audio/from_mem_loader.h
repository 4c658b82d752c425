// The whole PCM of another loader held in memory, shared by this loader's clones.
#pragma once

#include "audio/sound_loader.h"
#include "zendro/ref_ptr.h"

namespace Snd {

class FromMemLoader : public SoundLoader {
public:
    // Reads the source's whole sound from its current position (right after
    // Open, the start of the PCM); what the source cannot give stays silence.
    explicit FromMemLoader(SoundLoader& source);
    ~FromMemLoader() override;

    // There is no file: Open and Close throw.
    bool Open(const std::string& name) override;
    void Close() override;
    void Suspend() override {}
    void Resume() override {}
    const WaveFormat* GetFormat() override { return &format; }
    uint32_t Read(void* destination, uint32_t bytes) override;
    uint32_t GetSize() override { return size; }
    // An offset at or past the end moves to the last byte.
    void Seek(uint32_t offset) override;
    // Shares the bytes; starts at 0.
    SoundLoader* Clone() override;

private:
    FromMemLoader(const Zendro::RefPtr<uint8_t>& bytes, uint32_t size, const WaveFormat& format);

    Zendro::RefPtr<uint8_t> bytes;
    uint32_t size = 0;
    uint32_t position = 0;
    WaveFormat format{};
};

}  // namespace Snd
