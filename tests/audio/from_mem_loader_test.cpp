// The memory loader: a copy of another loader's sound, shared by its clones.
#include "audio/from_mem_loader.h"
#include "audio/wav_loader.h"
#include "sound_files.h"
#include "support/temp_dir.h"
#include "support/wav_writer.h"
#include "zendro/exception.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace testing_support;

TEST(FromMemLoader, HoldsTheSourcesSoundAndSharesItWithClones) {
    TempDir dir;
    const std::string pcm = NoiseBytes(400);
    Snd::WavLoader wav;
    ASSERT_TRUE(wav.Open(dir.Write("a.wav", PcmWav(22050, 16, 1, pcm))));
    auto memory = std::make_unique<Snd::FromMemLoader>(wav);
    // Closing the source first makes sure that the size, format and bytes below come from the
    // copy.
    wav.Close();
    EXPECT_EQ(memory->GetSize(), 400u);
    EXPECT_EQ(memory->GetFormat()->samplesPerSec, 22050u);

    std::string bytes(500, '\0');
    memory->Seek(100);
    // From byte 100 of 400 only 300 are left, so a request for 500 is cut short and the count
    // tells how many bytes are valid.
    EXPECT_EQ(memory->Read(bytes.data(), 500), 300u);
    EXPECT_EQ(bytes.substr(0, 300), pcm.substr(100));
    // A seek at or past the end lands on the last byte.
    memory->Seek(400);
    EXPECT_EQ(memory->Read(bytes.data(), 10), 1u);
    EXPECT_EQ(bytes[0], pcm[399]);

    std::unique_ptr<Snd::SoundLoader> clone(memory->Clone());
    memory.reset();  // the bytes live on in the clone
    EXPECT_EQ(clone->GetFormat()->samplesPerSec, 22050u);
    // The clone reads from the start, although the loader it was made from had already been read
    // to its end.
    EXPECT_EQ(clone->Read(bytes.data(), 500), 400u);
    EXPECT_EQ(bytes.substr(0, 400), pcm);
    clone->Suspend();
    clone->Resume();
    // There is no file behind this loader, so opening and closing are refused with an exception.
    EXPECT_SOUND_FAILURE(clone->Open("a.wav"), "Nonsensical method for this implementation");
    EXPECT_SOUND_FAILURE(clone->Close(), "Nonsensical method for this implementation");
}

TEST(FromMemLoader, AnEmptySoundStaysAtZero) {
    TempDir dir;
    Snd::WavLoader wav;
    ASSERT_TRUE(wav.Open(dir.Write("a.wav", PcmWav(22050, 16, 1, ""))));
    Snd::FromMemLoader memory(wav);
    // With no bytes there is no last byte to land on: an unsigned size of 0 minus 1 would wrap
    // round to a huge position.
    memory.Seek(5);
    char byte = 0;
    EXPECT_EQ(memory.Read(&byte, 1), 0u);
}

}  // namespace
