// Ogg Vorbis files, decoded through vorbisfile to 16-bit signed little-endian PCM.
#pragma once

#include "audio/sound_loader.h"

#include <vorbis/vorbisfile.h>

#include <fstream>

namespace Snd {

class OggLoader : public SoundLoader {
public:
    OggLoader();
    ~OggLoader() override;

    bool Open(const std::string& name) override;
    void Close() override;
    void Suspend() override;
    void Resume() override;
    const WaveFormat* GetFormat() override { return &format; }
    // Decodes until `bytes` bytes are there or the stream ends (or fails).
    uint32_t Read(void* destination, uint32_t bytes) override;
    uint32_t GetSize() override { return size; }
    void Seek(uint32_t offset) override;
    SoundLoader* Clone() override;

private:
    void OpenStream();
    void ClearDecoder();
    int OpenDecoder();

    OggVorbis_File decoder;
    bool decoderOpen = false;
    std::ifstream stream;
    std::string name;
    uint32_t size = 0;
    ogg_int64_t rememberedPosition = 0;  // sample frames
    WaveFormat format{};
};

}  // namespace Snd
