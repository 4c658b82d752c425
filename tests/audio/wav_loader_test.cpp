// The WAV loader: the chunk layouts it accepts and refuses, its reads, seeks,
// suspension and clones, on fixtures written here and on other projects' files.
#include "audio/wav_loader.h"
#include "sound_files.h"
#include "support/temp_dir.h"
#include "support/wav_writer.h"
#include "zendro/exception.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace testing_support;
using namespace sound_files;

// Drives the WAV loader through files built chunk by chunk in a temporary directory and through
// installed sounds, comparing its format, size and bytes with what went into the file. Open has
// three outcomes that the tests keep apart: true for a sound, false for a file that is not a
// usable WAV, and an exception when chunks are not where the loader looks or the file cannot be
// opened. Reads go on from a position that Seek sets and that suspension has to preserve, while a
// clone must be resumed before it reads.
const char* const kNoFmt = "CWAVFile::Load: invalid WAV file data (FMT subchunk not found).";
const char* const kNoData = "CWAVFile::Load: invalid WAV file data (DATA subchunk not found).";

// Shrinks the string to the count Read returns, so a short read shows up as a shorter string
// instead of trailing zeros.
std::string ReadAll(Snd::SoundLoader& loader) {
    std::string bytes(loader.GetSize(), '\0');
    loader.Seek(0);
    bytes.resize(loader.Read(bytes.data(), loader.GetSize()));
    return bytes;
}

TEST(WavLoader, AcceptsTheDesignedLayoutsAndRefusesTheOthers) {
    const std::string pcm = NoiseBytes(1000);
    const WavChunk fmt = FmtChunk(1, 2, 44100, 16);
    const WavChunk list = {"LIST", "INFOabcd"};
    struct Case {
        const char* what;
        std::string file;
        const char* failure;  // null: loads
        bool isWav = true;
        uint32_t size = 1000;
    };
    // The 11 bytes are the id (4), the size (4) and "abc" (3). The loader is expected to miss the
    // data chunk behind the pad byte, unlike DataChunkOf, which steps over it.
    std::string odd = RiffWave({fmt, {"junk", "abc"}, {"data", pcm}});
    odd.insert(odd.find("junk") + 11, 1, '\0');  // the pad byte after the odd chunk
    // Sizes come out in whole blocks of 4 bytes: 1001 bytes of data give 1000, and a file cut 602
    // bytes into its data gives 600. The cut counts from 44, the 12 byte RIFF header plus 8 + 16
    // for fmt and 8 for the data header. The block alignment stands at 32, which is 12 + 8 + 12.
    const Case cases[] = {
        {"plain", RiffWave({fmt, {"data", pcm}}), nullptr},
        {"a chunk between", RiffWave({fmt, list, {"data", pcm}}), nullptr},
        {"fmt with the extra size", RiffWave({FmtChunk(1, 2, 44100, 16, 18), {"data", pcm}}), nullptr},
        {"extensible fmt of 40 bytes", RiffWave({FmtChunk(1, 2, 44100, 16, 40), {"data", pcm}}), nullptr},
        {"data of 1001 bytes", RiffWave({fmt, {"data", pcm + "x"}}), nullptr},
        {"data cut short", RiffWave({fmt, {"data", pcm}}).substr(0, 44 + 602), nullptr, true, 600},
        {"empty data", RiffWave({fmt, {"data", ""}}), nullptr, true, 0},
        {"a chunk before fmt", RiffWave({list, fmt, {"data", pcm}}), kNoFmt},
        {"two chunks between", RiffWave({fmt, list, list, {"data", pcm}}), kNoData},
        {"odd chunk with its pad byte", odd, kNoData},
        {"no data", RiffWave({fmt}), kNoData},
        {"not RIFF", "RIFX" + RiffWave({fmt, {"data", pcm}}).substr(4), nullptr, false},
        {"RIFF but not WAVE", RiffWave({fmt, {"data", pcm}}).replace(8, 4, "AVI "), nullptr, false},
        {"a text file", "hello, this is no sound at all\n", nullptr, false},
        {"block alignment 0", RiffWave({FmtChunk(1, 2, 44100, 16, 16, 0xFFFF), {"data", pcm}}).replace(32, 2, "\0\0", 2),
         nullptr, false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Write("case.wav", c.file);
        Snd::WavLoader loader;
        // These files pass as WAV but lack a chunk where it is expected, so Open throws and there
        // is no result to check.
        if (c.failure) {
            EXPECT_SOUND_FAILURE(loader.Open(path), c.failure);
            continue;
        }
        ASSERT_EQ(loader.Open(path), c.isWav);
        if (!c.isWav) continue;
        EXPECT_EQ(loader.GetSize(), c.size);
        // ReadAll begins with Seek(0), and Seek refuses an offset equal to the size, so empty data
        // is checked by its size alone.
        if (c.size > 0) {
            EXPECT_EQ(ReadAll(loader), pcm.substr(0, c.size));
        }
        EXPECT_EQ(loader.GetFormat()->samplesPerSec, 44100u);
        EXPECT_EQ(loader.GetFormat()->blockAlign, 4);
    }
}

TEST(WavLoader, KeepsTheFilesRecordButComputesTheBytesPerSecond) {
    TempDir dir;
    // A wrong average, and a tag the loader hands on without judging it.
    const std::string path =
        dir.Write("a.wav", RiffWave({FmtChunk(0x55, 1, 22050, 8, 18, 1, 12345), {"data", NoiseBytes(10)}}));
    Snd::WavLoader loader;
    ASSERT_TRUE(loader.Open(path));
    const Snd::WaveFormat& format = *loader.GetFormat();
    EXPECT_EQ(format.formatTag, 0x55);
    EXPECT_EQ(format.channels, 1);
    EXPECT_EQ(format.bitsPerSample, 8);
    // 22050 blocks of 1 byte each second, not the 12345 written in the file.
    EXPECT_EQ(format.avgBytesPerSec, 22050u);
    EXPECT_EQ(format.extraSize, 0);
}

TEST(WavLoader, ReadsOnPastTheDataAndSeeksOnlyInsideIt) {
    TempDir dir;
    const std::string path = dir.Write("a.wav", RiffWave({FmtChunk(1, 1, 8000, 16), {"data", "abcd"}, {"LIST", "xy"}}));
    Snd::WavLoader loader;
    ASSERT_TRUE(loader.Open(path));
    loader.Seek(2);
    std::string bytes(20, '\0');
    bytes.resize(loader.Read(bytes.data(), 20));
    // Read is not bounded by the data chunk: after "cd" come the 8 byte header and 2 bytes of the
    // next chunk, 12 of the 20 bytes asked for. A caller that wants only sound must limit its
    // count by GetSize.
    EXPECT_EQ(bytes, std::string("cdLIST\x02\0\0\0xy", 12));
    // The data is 4 bytes long, so 3 is the last valid offset and 4 is already refused.
    EXPECT_SOUND_FAILURE(loader.Seek(4), "WavLoader::Seek: Invalid offset");
}

TEST(WavLoader, SuspendsAtItsPositionAndClonesStartSuspended) {
    TempDir dir;
    const std::string pcm = NoiseBytes(400);
    const std::string path = dir.Write("a.wav", PcmWav(11025, 16, 2, pcm));
    Snd::WavLoader loader;
    ASSERT_TRUE(loader.Open(path));
    loader.Seek(100);
    std::string part(50, '\0');
    loader.Read(part.data(), 50);
    loader.Suspend();
    loader.Suspend();  // a second suspension keeps the position
    loader.Resume();
    loader.Resume();
    loader.Read(part.data(), 50);
    // The seek to 100 and the read of 50 put the position at 150, where reading must go on after
    // the doubled Suspend and Resume.
    EXPECT_EQ(part, pcm.substr(150, 50));

    // Clone hands over a new loader that the caller must delete.
    std::unique_ptr<Snd::SoundLoader> clone(loader.Clone());
    // Suspended: it holds no file until resumed.
    std::string nothing(10, '\0');
    EXPECT_EQ(clone->Read(nothing.data(), 10), 0u);
    clone->Resume();
    EXPECT_EQ(ReadAll(*clone), pcm);
    EXPECT_EQ(clone->GetSize(), 400u);

    loader.Close();
    // Closing clears the size and the format, and a closed loader can still be cloned into an
    // empty one.
    EXPECT_EQ(loader.GetSize(), 0u);
    EXPECT_EQ(loader.GetFormat()->samplesPerSec, 0u);
    std::unique_ptr<Snd::SoundLoader> empty(loader.Clone());
    EXPECT_EQ(empty->GetSize(), 0u);
}

TEST(WavLoader, AMissingFileCannotBeOpened) {
    Snd::WavLoader loader;
    EXPECT_SOUND_FAILURE(loader.Open("/no/such/sound.wav"), "Can't open file /no/such/sound.wav");
    TempDir dir;
    // A directory is reported like a missing file, by the exception and not by a false result.
    EXPECT_SOUND_FAILURE(loader.Open(dir.Path()), "Can't open file " + dir.Path());
}

TEST(WavLoader, ReadsOtherProjectsFiles) {
    struct Case {
        std::string path;
        uint16_t tag, channels, bits;
        uint32_t rate;
    };
    const Case cases[] = {
        {kAlsaSounds + "Front_Center.wav", 1, 1, 16, 48000},
        {kAlsaSounds + "Noise.wav", 1, 1, 16, 48000},
        // 8 bits with a "fact" chunk between "fmt " and "data", and chunks after the data.
        {kGameExamples + "boom.wav", 1, 1, 8, 11025},
        {kGameExamples + "car_door.wav", 1, 1, 8, 11025},
        // ADPCM (4 bits, a fmt chunk of 50 bytes): the loader hands it on as it is.
        {kGameExamples + "secosmic_lo.wav", 2, 1, 4, 11025},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Reports a missing file with the hint on how to install it, before Open throws on the
        // same path.
        const std::string file = ReadInstalled(c.path);
        Snd::WavLoader loader;
        ASSERT_TRUE(loader.Open(c.path));
        const Snd::WaveFormat& format = *loader.GetFormat();
        EXPECT_EQ(format.formatTag, c.tag);
        EXPECT_EQ(format.channels, c.channels);
        EXPECT_EQ(format.bitsPerSample, c.bits);
        EXPECT_EQ(format.samplesPerSec, c.rate);
        const std::string data = DataChunkOf(file);
        // The loader counts whole blocks only, so a partial block at the end of the chunk is cut
        // from the reference too.
        const size_t whole = data.size() - data.size() % format.blockAlign;
        EXPECT_EQ(loader.GetSize(), whole);
        EXPECT_EQ(ReadAll(loader), data.substr(0, whole));
    }
}

}  // namespace
