/*
 * Assembles the file in memory from the inside out: FmtChunk packs a format record, RiffWave
 * frames each chunk with its id and size, and PcmWav joins the two for the plain case.
 */
#include "support/wav_writer.h"

#include "support/byte_writer.h"

namespace testing_support {

namespace {

void PutUint16(std::string& out, uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

}  // namespace

std::string RiffWave(const std::vector<WavChunk>& chunks) {
    std::string body = "WAVE";
    for (const WavChunk& chunk : chunks) {
        body += chunk.id.substr(0, 4);
        PutUint32(body, static_cast<uint32_t>(chunk.bytes.size()));
        body += chunk.bytes;
    }
    // The size counts "WAVE" and the chunks but not these first eight bytes: 36 + n for PcmWav
    // with n sample bytes.
    std::string file = "RIFF";
    PutUint32(file, static_cast<uint32_t>(body.size()));
    return file + body;
}

WavChunk FmtChunk(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t recordBytes,
                  uint16_t blockAlign, uint32_t avgBytesPerSec) {
    // Zero means derive: 16 bits and 2 channels give 4, and at 44100 that makes 176400 bytes per
    // second.
    if (blockAlign == 0) blockAlign = static_cast<uint16_t>(bits / 8 * channels);
    if (avgBytesPerSec == 0) avgBytesPerSec = blockAlign * rate;
    std::string record;
    PutUint16(record, tag);
    PutUint16(record, channels);
    PutUint32(record, rate);
    PutUint32(record, avgBytesPerSec);
    PutUint16(record, blockAlign);
    PutUint16(record, bits);
    if (recordBytes >= 18) PutUint16(record, 0);
    if (recordBytes > record.size()) record.append(recordBytes - record.size(), '\0');
    // Only shortens, for a recordBytes below 16.
    record.resize(recordBytes);
    return {"fmt ", record};
}

std::string PcmWav(uint32_t rate, uint16_t bits, uint16_t channels, const std::string& pcm) {
    return RiffWave({FmtChunk(1, channels, rate, bits), {"data", pcm}});
}

std::string NoiseBytes(size_t count, uint32_t seed) {
    std::string bytes(count, '\0');
    uint32_t state = seed * 2654435761u + 12345u;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        // Takes the top byte because the low bits of such a generator repeat after short periods.
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

}  // namespace testing_support
