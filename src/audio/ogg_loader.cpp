#include "audio/ogg_loader.h"

#include "platform/fs/fs.h"
#include "zendro/exception.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace Snd {

namespace {

constexpr const char* kUnit = "oggloader";

size_t ReadBytes(void* destination, size_t size, size_t count, void* source) {
    auto* stream = static_cast<std::ifstream*>(source);
    stream->read(static_cast<char*>(destination), static_cast<std::streamsize>(size * count));
    return static_cast<size_t>(stream->gcount());
}

int SeekTo(void* source, ogg_int64_t offset, int whence) {
    auto* stream = static_cast<std::ifstream*>(source);
    // The decoder seeks after it has read to the end of the file.
    stream->clear();
    std::ios::seekdir from;
    switch (whence) {
        case 0: from = std::ios::beg; break;
        case 1: from = std::ios::cur; break;
        case 2: from = std::ios::end; break;
        default: return -1;
    }
    stream->seekg(static_cast<std::streamoff>(offset), from);
    return stream->fail() ? -1 : 0;
}

// The loader closes its file itself.
int CloseNothing(void*) { return 0; }

long Tell(void* source) {
    auto* stream = static_cast<std::ifstream*>(source);
    if (stream->fail()) return -1;
    return static_cast<long>(stream->tellg());
}

const ov_callbacks kCallbacks = {ReadBytes, SeekTo, CloseNothing, Tell};

// Whether the file holds one logical stream: every page in it (wherever one
// starts, since vorbisfile also searches backwards from the end) has the
// serial number of the first, and only the first begins a stream. Bytes that
// only look like a page (their checksum does not match) are not pages.
// vorbisfile itself reads chained and interleaved streams, but it leaks
// memory on a stream after the first whose headers it cannot read, and a
// sound has one format throughout.
bool HoldsOneStream(const std::string& bytes) {
    constexpr size_t kHeaderBytes = 27;  // up to the segment table
    std::vector<unsigned char> copy;
    auto isPage = [&](const unsigned char* page, size_t headerBytes, size_t length) {
        copy.assign(page, page + length);
        ogg_page checked{copy.data(), static_cast<long>(headerBytes), copy.data() + headerBytes,
                         static_cast<long>(length - headerBytes)};
        ogg_page_checksum_set(&checked);
        return std::memcmp(copy.data() + 22, page + 22, 4) == 0;
    };
    bool found = false;
    uint32_t serial = 0;
    for (size_t at = bytes.find("OggS"); at != std::string::npos; at = bytes.find("OggS", at + 1)) {
        const size_t left = bytes.size() - at;
        if (left < kHeaderBytes) break;
        const auto* page = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        const size_t headerBytes = kHeaderBytes + page[26];
        if (left < headerBytes) continue;
        size_t length = headerBytes;
        for (size_t i = kHeaderBytes; i < headerBytes; ++i) length += page[i];
        if (left < length) continue;
        const uint32_t pageSerial = static_cast<uint32_t>(page[14] | page[15] << 8 | page[16] << 16 | page[17] << 24);
        const bool begins = (page[5] & 0x02) != 0;
        // Only a page that breaks the rule needs its checksum tested.
        if (found && pageSerial == serial && !begins) continue;
        if (!isPage(page, headerBytes, length)) continue;
        if (found) return false;
        found = true;
        serial = pageSerial;
    }
    return true;
}

}  // namespace

OggLoader::OggLoader() { std::memset(&decoder, 0, sizeof decoder); }

OggLoader::~OggLoader() { ClearDecoder(); }

void OggLoader::ClearDecoder() {
    if (decoderOpen) ov_clear(&decoder);
    decoderOpen = false;
    std::memset(&decoder, 0, sizeof decoder);
}

int OggLoader::OpenDecoder() {
    const int result = ov_open_callbacks(&stream, &decoder, nullptr, 0, kCallbacks);
    if (result < 0) {
        // vorbisfile has cleared the state of a failed open.
        std::memset(&decoder, 0, sizeof decoder);
        return result;
    }
    decoderOpen = true;
    return result;
}

void OggLoader::OpenStream() {
    const std::string path = platform::fs::ResolvePath(name);
    if (!platform::fs::IsDirectory(path)) stream.open(path, std::ios::binary);
    if (!stream.is_open()) Zendro::ThrowException(0, "Can't open file " + name, kUnit, __LINE__);
}

bool OggLoader::Open(const std::string& fileName) {
    name = fileName;
    ClearDecoder();
    if (stream.is_open()) stream.close();
    stream.clear();
    size = 0;
    rememberedPosition = 0;
    format = {};
    OpenStream();
    const std::string bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    stream.clear();
    stream.seekg(0);
    if (!HoldsOneStream(bytes)) return false;
    if (OpenDecoder() < 0) return false;
    // vorbisfile sets up the decoder when it first decodes, and reports
    // OV_EBADLINK when that fails (codebooks whose code lengths make no code,
    // say; a seek may report another error for it). What it set up by then
    // stays, and a later read or seek would decode with codebooks left empty:
    // a first read tells, and such a file is no sound. The decoder then starts
    // again at the beginning.
    char probe[4];
    int section = 0;
    const long probed = ov_read(&decoder, probe, sizeof probe, 0, 2, 1, &section);
    ClearDecoder();
    if (probed == OV_EBADLINK) return false;
    stream.clear();
    stream.seekg(0);
    if (OpenDecoder() < 0) return false;

    const vorbis_info* info = ov_info(&decoder, -1);
    const ogg_int64_t frames = ov_pcm_total(&decoder, -1);
    if (!info || info->channels <= 0 || frames < 0) return false;
    const uint16_t channels = static_cast<uint16_t>(info->channels);
    const uint16_t block = static_cast<uint16_t>(2 * channels);
    // A length that 32 bits of bytes cannot hold is not a sound this library plays.
    if (static_cast<uint64_t>(frames) * block > std::numeric_limits<uint32_t>::max()) return false;
    format.formatTag = platform::audio::kFormatPcm;
    format.channels = channels;
    format.samplesPerSec = static_cast<uint32_t>(info->rate);
    format.bitsPerSample = 16;
    format.blockAlign = block;
    format.avgBytesPerSec = block * format.samplesPerSec;
    format.extraSize = 18;
    size = static_cast<uint32_t>(frames * block);
    return true;
}

void OggLoader::Close() {
    ClearDecoder();
    if (stream.is_open()) stream.close();
    stream.clear();
    name.clear();
    size = 0;
    rememberedPosition = 0;
    format = {};
}

void OggLoader::Suspend() {
    // A loader already suspended keeps the position it remembered.
    if (!decoderOpen) return;
    rememberedPosition = ov_pcm_tell(&decoder);
    ClearDecoder();
    stream.close();
    stream.clear();
}

void OggLoader::Resume() {
    if (stream.is_open()) stream.close();
    stream.clear();
    OpenStream();
    ClearDecoder();
    stream.seekg(0);
    if (OpenDecoder() < 0) Zendro::ThrowException(0, "OggLoader::Resume: ov_open_callbacks failed", kUnit, __LINE__);
    ov_pcm_seek(&decoder, rememberedPosition);
}

uint32_t OggLoader::Read(void* destination, uint32_t bytes) {
    if (!decoderOpen) return 0;
    char* out = static_cast<char*>(destination);
    uint32_t gathered = 0;
    int section = 0;
    while (gathered < bytes) {
        const uint32_t missing = bytes - gathered;
        const long got = ov_read(&decoder, out + gathered,
                                 static_cast<int>(std::min<uint32_t>(missing, std::numeric_limits<int>::max())),
                                 0, 2, 1, &section);
        // 0 is the end of the stream; a negative result is an error in it and ends the read too.
        if (got <= 0) break;
        gathered += static_cast<uint32_t>(got);
    }
    return gathered;
}

void OggLoader::Seek(uint32_t offset) {
    if (offset >= size) Zendro::ThrowException(0, "OggLoader::Seek: Invalid offset", kUnit, __LINE__);
    if (decoderOpen) ov_pcm_seek(&decoder, offset / format.blockAlign);
}

SoundLoader* OggLoader::Clone() { return CloneSuspended<OggLoader>(name); }

}  // namespace Snd
