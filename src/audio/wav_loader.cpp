#include "audio/wav_loader.h"

#include "platform/fs/fs.h"
#include "zendro/exception.h"

#include <algorithm>
#include <cstring>

namespace Snd {

namespace {

constexpr const char* kUnit = "wavloader";

uint32_t FourCc(const char (&text)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24;
}

// A little-endian 32-bit word; false at the end of the file.
bool ReadWord(std::ifstream& stream, uint32_t& word) {
    uint8_t bytes[4];
    if (!stream.read(reinterpret_cast<char*>(bytes), 4)) return false;
    word = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return true;
}

[[noreturn]] void NoFmt(int line) {
    Zendro::ThrowException(0, "CWAVFile::Load: invalid WAV file data (FMT subchunk not found).", kUnit, line);
}
[[noreturn]] void NoData(int line) {
    Zendro::ThrowException(0, "CWAVFile::Load: invalid WAV file data (DATA subchunk not found).", kUnit, line);
}

}  // namespace

WavLoader::WavLoader() = default;
WavLoader::~WavLoader() = default;

void WavLoader::OpenStream() {
    const std::string path = platform::fs::ResolvePath(name);
    if (!platform::fs::IsDirectory(path)) stream.open(path, std::ios::binary);
    if (!stream.is_open()) Zendro::ThrowException(0, "Can't open file " + name, kUnit, __LINE__);
}

bool WavLoader::Open(const std::string& fileName) {
    name = fileName;
    if (stream.is_open()) stream.close();
    stream.clear();
    dataStart = 0;
    dataSize = 0;
    rememberedPosition = 0;
    format = {};
    OpenStream();

    uint32_t riff = 0, riffSize = 0, wave = 0;
    if (!ReadWord(stream, riff) || riff != FourCc("RIFF") || !ReadWord(stream, riffSize) ||
        !ReadWord(stream, wave) || wave != FourCc("WAVE"))
        return false;

    uint32_t id = 0, size = 0;
    if (!ReadWord(stream, id) || id != FourCc("fmt ") || !ReadWord(stream, size)) NoFmt(__LINE__);
    // The record holds 18 bytes; a longer chunk (an extensible header) is skipped past them.
    const uint32_t kept = std::min<uint32_t>(size, sizeof format);
    stream.read(reinterpret_cast<char*>(&format), kept);
    if (size > kept) stream.seekg(static_cast<std::streamoff>(size - kept), std::ios::cur);

    if (!ReadWord(stream, id)) NoData(__LINE__);
    if (id != FourCc("data")) {
        // One other chunk may stand here; it is skipped by its exact size (no pad byte).
        uint32_t skip = 0;
        if (!ReadWord(stream, skip)) NoData(__LINE__);
        stream.seekg(static_cast<std::streamoff>(skip), std::ios::cur);
        if (!ReadWord(stream, id) || id != FourCc("data")) NoData(__LINE__);
    }
    uint32_t claimed = 0;
    if (!ReadWord(stream, claimed)) NoData(__LINE__);
    dataStart = stream.tellg();

    // Without a block alignment the data cannot be cut into frames: not a sound we can play.
    if (format.blockAlign == 0) return false;
    format.avgBytesPerSec = format.blockAlign * format.samplesPerSec;
    // A data chunk that claims more than the file holds is cut to what is there.
    stream.seekg(0, std::ios::end);
    const std::streamoff fileEnd = stream.tellg();
    stream.seekg(dataStart);
    const uint64_t present = fileEnd > dataStart ? static_cast<uint64_t>(fileEnd - dataStart) : 0;
    const uint32_t bytes = static_cast<uint32_t>(std::min<uint64_t>(claimed, present));
    dataSize = bytes - bytes % format.blockAlign;
    return true;
}

void WavLoader::Close() {
    if (stream.is_open()) stream.close();
    stream.clear();
    name.clear();
    dataStart = 0;
    dataSize = 0;
    rememberedPosition = 0;
    format = {};
}

void WavLoader::Suspend() {
    // A loader already suspended keeps the position it remembered.
    if (!stream.is_open()) return;
    rememberedPosition = stream.tellg();
    stream.close();
    stream.clear();
}

void WavLoader::Resume() {
    if (stream.is_open()) return;
    OpenStream();
    stream.seekg(rememberedPosition);
}

uint32_t WavLoader::Read(void* destination, uint32_t bytes) {
    if (!stream.is_open() || bytes == 0) return 0;
    stream.read(static_cast<char*>(destination), bytes);
    return static_cast<uint32_t>(stream.gcount());
}

void WavLoader::Seek(uint32_t offset) {
    if (offset >= dataSize) Zendro::ThrowException(0, "WavLoader::Seek: Invalid offset", kUnit, __LINE__);
    stream.clear();
    stream.seekg(dataStart + static_cast<std::streamoff>(offset));
}

SoundLoader* WavLoader::Clone() { return CloneSuspended<WavLoader>(name); }

}  // namespace Snd
