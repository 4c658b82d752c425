// Fuzzes the Ogg Vorbis loader: open, bounded reads, seeks, suspension and
// clones. Every whole page of the input gets its checksum made anew before
// the file is written: a changed page would otherwise fail its checksum and
// be skipped, and what the pages hold would go unfuzzed. With
// PANTOMIME_FUZZ_SEEDS set it first writes a few small encoded files as seeds
// into that directory.
#include "audio/ogg_loader.h"
#include "fuzz_support.h"
#include "support/byte_writer.h"
#include "support/ogg_writer.h"
#include "zendro/exception.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

constexpr uint32_t kMostRead = 1 << 20;

void WriteSeeds(const std::string& directory) {
    const std::vector<std::string> seeds = {EncodeOggTone(1, 8000, 400), EncodeOggTone(2, 22050, 1000),
                                            EncodeOggTone(3, 11025, 300)};
    int index = 0;
    for (const std::string& seed : seeds) SaveBytes(directory + "/seed" + std::to_string(index++), seed);
}

// The input with the checksum of every page it holds whole set to match the page.
std::string WithPageChecksums(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    constexpr size_t kHeaderBytes = 27;  // up to the segment table
    for (size_t at = bytes.find("OggS"); at != std::string::npos; at = bytes.find("OggS", at + 1)) {
        if (size - at < kHeaderBytes) break;
        auto* page = reinterpret_cast<unsigned char*>(bytes.data() + at);
        const size_t segments = page[26];
        if (size - at < kHeaderBytes + segments) break;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += page[kHeaderBytes + i];
        if (size - at - kHeaderBytes - segments < body) continue;
        ogg_page whole{page, static_cast<long>(kHeaderBytes + segments), page + kHeaderBytes + segments,
                       static_cast<long>(body)};
        ogg_page_checksum_set(&whole);
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* directory = std::getenv("PANTOMIME_FUZZ_SEEDS")) WriteSeeds(directory);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz_support::InputFile input("sound.ogg");
    const std::string pages = WithPageChecksums(data, size);
    const std::string& path = input.Write(reinterpret_cast<const uint8_t*>(pages.data()), pages.size());
    try {
        Snd::OggLoader loader;
        if (!loader.Open(path)) return 0;
        const uint32_t bytes = loader.GetSize();
        const uint32_t block = loader.GetFormat()->blockAlign;
        if (block == 0 || bytes % block != 0) std::abort();
        std::vector<uint8_t> pcm(std::min(bytes, kMostRead) + 64);
        if (loader.Read(pcm.data(), static_cast<uint32_t>(pcm.size())) > pcm.size()) std::abort();
        if (bytes > 0) {
            loader.Seek(bytes / 2);
            loader.Read(pcm.data(), 64);
            loader.Suspend();
            loader.Resume();
            loader.Read(pcm.data(), 64);
            std::unique_ptr<Snd::SoundLoader> clone(loader.Clone());
            clone->Resume();
            clone->Seek(bytes - 1);
            clone->Read(pcm.data(), 64);
        }
    } catch (const Zendro::Exception&) {
    }
    return 0;
}
