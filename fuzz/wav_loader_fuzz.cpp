// Fuzzes the WAV loader and the audio manager's in-memory load of what it
// reads, on the manual sink. With PANTOMIME_FUZZ_SEEDS set it first writes a
// few typical files as seeds into that directory.
#include "audio/audio_manager.h"
#include "audio/from_mem_loader.h"
#include "audio/wav_loader.h"
#include "fuzz_seeds.h"
#include "fuzz_support.h"
#include "platform/audio/manual_sink.h"
#include "support/byte_writer.h"
#include "support/wav_writer.h"
#include "zendro/exception.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

std::vector<std::string> Seeds() {
    const std::string pcm = NoiseBytes(64);
    return {
        PcmWav(44100, 16, 2, pcm),
        PcmWav(11025, 8, 1, pcm),
        RiffWave({FmtChunk(1, 1, 22050, 16, 18), {"fact", "abcd"}, {"data", pcm}}),
        RiffWave({FmtChunk(2, 1, 11025, 4, 50, 256), {"fact", "abcd"}, {"data", pcm}}),
        RiffWave({FmtChunk(1, 2, 48000, 16, 40), {"data", pcm.substr(0, 33)}, {"LIST", "INFO"}}),
    };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_support::WriteSeedsIfAsked(Seeds());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz_support::InputFile input("sound.wav");
    static platform::audio::ManualSink sink;
    static Snd::WavLoader prototype;
    static const auto open = [] {
        Snd::AudioManager::Init(nullptr, Snd::AudioManager::AudioThread::ByHand);
        Snd::AudioManager::Instance()->RegisterLoader(&prototype);
    };
    // The ring pool keeps a ring for every format a stream has played in; the
    // inputs' endless formats would fill the memory limit, so the manager is
    // opened afresh once it holds many.
    static bool opened = false;
    if (!opened) {
        open();
        opened = true;
    } else if (Snd::AudioManager::Instance()->PoolSize() > 64) {
        Snd::AudioManager::Done();
        open();
    }
    const std::string& path = input.Write(data, size);

    try {
        Snd::WavLoader loader;
        if (loader.Open(path)) {
            const uint32_t bytes = loader.GetSize();
            if (bytes > size) std::abort();  // never more than the file holds
            std::vector<uint8_t> pcm(bytes + 16);
            if (bytes > 0) {
                loader.Seek(0);
                loader.Read(pcm.data(), bytes + 16);
                loader.Seek(bytes - 1);
                loader.Suspend();
                loader.Resume();
                loader.Read(pcm.data(), 16);
                std::unique_ptr<Snd::SoundLoader> clone(loader.Clone());
                clone->Resume();
                Snd::FromMemLoader memory(*clone);
                memory.Seek(bytes);
                memory.Read(pcm.data(), 16);
            }
        }
    } catch (const Zendro::Exception&) {
    }

    Snd::AudioManager* manager = Snd::AudioManager::Instance();
    for (int type : {0, 1}) {
        try {
            Snd::Sound* sound = manager->LoadSound(path, type);
            if (sound) {
                try {
                    sound->Play(0, 0, false);
                    sink.Render(64);
                    Snd::AudioManager::RunPass();
                } catch (const Zendro::Exception&) {
                }
                manager->ReleaseSound(sound);
            }
        } catch (const Zendro::Exception&) {
        }
    }
    if (manager->SoundCount() != 0) std::abort();  // a failed load left a sound behind
    return 0;
}
