// The mixer's cost for one 10 ms block of 64 playing voices, against a plain
// loop that sums and saturates the same 64 buffers; and Ogg Vorbis decoding
// through the sound library's loader against vorbisfile's own decode of the
// same file.
#include "audio/ogg_loader.h"
#include "platform/audio/device.h"
#include "platform/audio/manual_sink.h"
#include "support/wav_writer.h"

#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace platform::audio;

constexpr int kVoices = 64;
// At 44100 Hz, 10 ms is 441 frames; the ratio report divides the mixer's time by this 0.010 s to
// get its share of one core.
constexpr uint32_t kBlockFrames = 441;  // 10 ms at 44100 Hz
constexpr uint32_t kVoiceFrames = 44100;
const std::string kOggFile = "/usr/share/sounds/freedesktop/stereo/alarm-clock-elapsed.oga";

// Each voice gets its own second argument, 1 to 64, and holds one second of 4-byte frames, 176400
// bytes. Both mixing benchmarks call this, so they sum the same data.
std::vector<std::string> VoiceBytes() {
    std::vector<std::string> voices;
    for (int v = 0; v < kVoices; ++v) voices.push_back(testing_support::NoiseBytes(kVoiceFrames * 4, v + 1));
    return voices;
}

void BM_MixerBlockOf64Voices(benchmark::State& state) {
    ManualSink sink;
    Ref<Device> device;
    CreateDevice(device);
    device->Initialize();
    // The sizes must agree: 2 channels of 16 bits make 4 bytes a frame, and 44100 frames of 4
    // bytes make 176400 bytes a second.
    const WaveFormat format = {kFormatPcm, 2, 44100, 176400, 4, 16, 0};
    std::vector<Ref<Buffer>> buffers;
    for (const std::string& bytes : VoiceBytes()) {
        BufferDesc desc{flags::kCtrlVolume, kVoiceFrames * 4, &format};
        Ref<Buffer> buffer;
        device->CreateSoundBuffer(desc, buffer);
        LockedRegions regions;
        buffer->Lock(0, desc.bytes, 0, regions);
        // The lock starts at 0 and spans the whole buffer, so the first region alone takes all the
        // bytes.
        std::memcpy(regions.first.data(), bytes.data(), bytes.size());
        buffer->Unlock(regions);
        // One second holds only 100 blocks, so a voice must loop to keep sounding through a longer
        // run.
        buffer->Play(kPlayLooping);
        buffers.push_back(buffer);
    }
    for (auto _ : state) benchmark::DoNotOptimize(sink.Render(kBlockFrames));
    state.SetLabel("64 voices, 44100 Hz 16-bit stereo");
}
BENCHMARK(BM_MixerBlockOf64Voices);

void BM_PlainSumOf64Buffers(benchmark::State& state) {
    const std::vector<std::string> voices = VoiceBytes();
    std::vector<std::vector<int16_t>> samples;
    for (const std::string& bytes : voices) {
        // Two bytes a sample: 176400 bytes become 88200 interleaved left and right samples.
        std::vector<int16_t> s(bytes.size() / 2);
        std::memcpy(s.data(), bytes.data(), bytes.size());
        samples.push_back(std::move(s));
    }
    // 64 voices at full scale reach about 2.1 million, far beyond 16 bits but well within 32.
    std::vector<int32_t> sum(kBlockFrames * 2);
    std::vector<int16_t> out(kBlockFrames * 2);
    uint32_t at = 0;
    for (auto _ : state) {
        std::fill(sum.begin(), sum.end(), 0);
        for (const std::vector<int16_t>& voice : samples) {
            const int16_t* from = voice.data() + static_cast<size_t>(at) * 2;
            for (uint32_t k = 0; k < kBlockFrames * 2; ++k) sum[k] += from[k];
        }
        // Saturates after the whole sum: 40000 becomes 32767 instead of wrapping to a negative
        // sample.
        for (uint32_t k = 0; k < kBlockFrames * 2; ++k)
            out[k] = static_cast<int16_t>(std::clamp(sum[k], -32768, 32767));
        benchmark::DoNotOptimize(out.data());
        // The modulus is 43659, which is 99 blocks, so the last start is 43218 and no block reads
        // past the voice's 44100 frames.
        at = (at + kBlockFrames) % (kVoiceFrames - kBlockFrames);
    }
}
BENCHMARK(BM_PlainSumOf64Buffers);

void BM_OggDecodeThroughTheLoader(benchmark::State& state) {
    std::vector<char> pcm;
    for (auto _ : state) {
        Snd::OggLoader loader;
        if (!loader.Open(kOggFile)) {
            state.SkipWithError("the Ogg file is missing (scripts/install-deps)");
            return;
        }
        // The size is known only after opening. The vector outlives the loop, so later passes
        // reuse its memory.
        pcm.resize(loader.GetSize());
        benchmark::DoNotOptimize(loader.Read(pcm.data(), loader.GetSize()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pcm.size()));
}
BENCHMARK(BM_OggDecodeThroughTheLoader)->Unit(benchmark::kMillisecond);

void BM_OggDecodeByVorbisfile(benchmark::State& state) {
    std::vector<char> pcm;
    for (auto _ : state) {
        OggVorbis_File file;
        if (ov_fopen(kOggFile.c_str(), &file) != 0) {
            state.SkipWithError("the Ogg file is missing (scripts/install-deps)");
            return;
        }
        pcm.resize(static_cast<size_t>(ov_pcm_total(&file, -1)) * 2 * static_cast<size_t>(ov_info(&file, -1)->channels));
        size_t got = 0;
        int section = 0;
        for (;;) {
            // One call may return less than asked, so reading goes on from the bytes already got;
            // zero means the end and a negative value an error. The format asked for is
            // little-endian, 16-bit, signed.
            const long read = ov_read(&file, pcm.data() + got, static_cast<int>(std::min<size_t>(pcm.size() - got, 4096)),
                                      0, 2, 1, &section);
            if (read <= 0) break;
            got += static_cast<size_t>(read);
        }
        benchmark::DoNotOptimize(got);
        // Also closes the file that ov_fopen opened, so each pass pays for the full open, decode
        // and close.
        ov_clear(&file);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pcm.size()));
}
BENCHMARK(BM_OggDecodeByVorbisfile)->Unit(benchmark::kMillisecond);

}  // namespace
