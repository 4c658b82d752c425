// The Ogg Vorbis loader against vorbisfile's own decode of the same files:
// other projects' sounds and files encoded here.
#include "audio/ogg_loader.h"
#include "sound_files.h"
#include "support/ogg_writer.h"
#include "support/temp_dir.h"
#include "support/wav_writer.h"
#include "zendro/exception.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace testing_support;
using namespace sound_files;

std::string ReadFrom(Snd::SoundLoader& loader, uint32_t offset, uint32_t count) {
    std::string bytes(count, '\0');
    loader.Seek(offset);
    bytes.resize(loader.Read(bytes.data(), count));
    return bytes;
}

TEST(OggLoader, DecodesOtherProjectsSoundsAsVorbisfileDoes) {
    struct Case {
        const char* name;
        uint16_t channels;
        uint32_t rate;
    };
    const Case cases[] = {{"complete.oga", 2, 44100}, {"alarm-clock-elapsed.oga", 2, 48000},
                          {"audio-channel-front-left.oga", 1, 48000}, {"phone-outgoing-calling.oga", 1, 8000},
                          // 96000 Hz with unset bit rates; a comment header without a vendor.
                          {"camera-shutter.oga", 2, 96000}, {"message-new-instant.oga", 2, 48000}};
    for (const Case& c : cases) {
        const std::string path = kThemeSounds + c.name;
        SCOPED_TRACE(path);
        ReadInstalled(path);
        const std::string reference = DecodeOggReference(path);
        ASSERT_FALSE(reference.empty());
        Snd::OggLoader loader;
        ASSERT_TRUE(loader.Open(path));
        const Snd::WaveFormat& format = *loader.GetFormat();
        EXPECT_EQ(format.formatTag, 1);
        EXPECT_EQ(format.channels, c.channels);
        EXPECT_EQ(format.samplesPerSec, c.rate);
        EXPECT_EQ(format.bitsPerSample, 16);
        EXPECT_EQ(format.blockAlign, 2 * c.channels);
        EXPECT_EQ(format.avgBytesPerSec, 2u * c.channels * c.rate);
        EXPECT_EQ(format.extraSize, 18);
        EXPECT_EQ(loader.GetSize(), reference.size());
        EXPECT_EQ(ReadFrom(loader, 0, loader.GetSize() + 1000), reference);
        // A seek lands on the exact sample frame.
        const uint32_t middle = loader.GetSize() / 2 / format.blockAlign * format.blockAlign;
        EXPECT_EQ(ReadFrom(loader, middle, 4000), reference.substr(middle, 4000));
    }
    // The example game's music, 11025 Hz mono.
    Snd::OggLoader loader;
    ReadInstalled(kGameExamples + "house_lo.ogg");
    ASSERT_TRUE(loader.Open(kGameExamples + "house_lo.ogg"));
    EXPECT_EQ(ReadFrom(loader, 0, loader.GetSize()), DecodeOggReference(kGameExamples + "house_lo.ogg"));
}

TEST(OggLoader, ThreeChannelsMakeBlocksOfSixBytes) {
    TempDir dir;
    const std::string path = dir.Write("three.ogg", EncodeOggTone(3, 22050, 5000));
    Snd::OggLoader loader;
    ASSERT_TRUE(loader.Open(path));
    EXPECT_EQ(loader.GetFormat()->blockAlign, 6);
    EXPECT_EQ(loader.GetSize(), 5000u * 6);
    EXPECT_EQ(ReadFrom(loader, 0, 5000 * 6), DecodeOggReference(path));
}

TEST(OggLoader, RefusesOtherFilesAndFailsOnMissingOnes) {
    TempDir dir;
    for (const std::string& bytes : {std::string("just some text\n"), PcmWav(8000, 8, 1, "abcd"), std::string()}) {
        Snd::OggLoader loader;
        EXPECT_FALSE(loader.Open(dir.Write("not.ogg", bytes)));
        loader.Close();
    }
    Snd::OggLoader loader;
    EXPECT_SOUND_FAILURE(loader.Open("/no/such.ogg"), "Can't open file /no/such.ogg");
}

TEST(OggLoader, SeeksInsideTheSoundOnly) {
    TempDir dir;
    const std::string path = dir.Write("tone.ogg", EncodeOggTone(1, 8000, 800));
    Snd::OggLoader loader;
    ASSERT_TRUE(loader.Open(path));
    EXPECT_EQ(loader.GetSize(), 1600u);
    EXPECT_SOUND_FAILURE(loader.Seek(1600), "OggLoader::Seek: Invalid offset");
    loader.Seek(1598);
}

TEST(OggLoader, SuspendsAtItsPositionAndClonesStartSuspended) {
    TempDir dir;
    const std::string path = dir.Write("tone.ogg", EncodeOggTone(2, 44100, 20000));
    const std::string reference = DecodeOggReference(path);
    Snd::OggLoader loader;
    ASSERT_TRUE(loader.Open(path));
    std::string part = ReadFrom(loader, 8000, 4000);
    loader.Suspend();
    loader.Suspend();
    loader.Resume();
    part.resize(4000);
    part.resize(loader.Read(part.data(), 4000));
    EXPECT_EQ(part, reference.substr(12000, 4000));

    std::unique_ptr<Snd::SoundLoader> clone(loader.Clone());
    std::string nothing(10, '\0');
    EXPECT_EQ(clone->Read(nothing.data(), 10), 0u);
    clone->Resume();
    EXPECT_EQ(ReadFrom(*clone, 0, clone->GetSize()), reference);
}

// Bits of a Vorbis packet, least significant first in each byte.
uint32_t PacketBits(const std::vector<unsigned char>& packet, size_t at, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i, ++at) value |= uint32_t{(packet[at / 8] >> (at % 8)) & 1u} << i;
    return value;
}

bool overfilled = false;

// Makes the first three code words of the first codebook one bit long: no
// code has three words of one bit. After the packet type, "vorbis" and the
// codebook count come the codebook's sync pattern, dimensions, entries, the
// ordered and sparse flags (both clear in what the encoder writes) and a
// length less one in 5 bits for each entry.
void OverfillFirstCodebook(std::vector<unsigned char>& setup) {
    constexpr size_t kFlags = 64 + 24 + 16 + 24;
    overfilled = setup.size() > 20 && PacketBits(setup, 64, 24) == 0x564342 && PacketBits(setup, 104, 24) >= 3 &&
                 PacketBits(setup, kFlags, 2) == 0;
    for (size_t bit = kFlags + 2; overfilled && bit < kFlags + 2 + 3 * 5; ++bit)
        setup[bit / 8] = static_cast<unsigned char>(setup[bit / 8] & ~(1u << (bit % 8)));
}

// The first page of an Ogg file: the header, the segment table, the segments.
std::string FirstPage(const std::string& ogg) {
    const size_t segments = static_cast<uint8_t>(ogg[26]);
    size_t length = 27 + segments;
    for (size_t i = 0; i < segments; ++i) length += static_cast<uint8_t>(ogg[27 + i]);
    return ogg.substr(0, length);
}

// A sound is one Vorbis stream whose codebooks make codes: one whose
// decoder cannot be set up is none (vorbisfile would go on to decode with
// codebooks it left empty), also when bytes between its pages make a seek
// fail before the set-up; and neither is a file that holds another stream
// after it, whole or cut short after its first page (vorbisfile leaks what
// it read of the streams of such a file).
TEST(OggLoader, OnlyOneStreamWhoseCodebooksMakeCodesIsASound) {
    TempDir dir;
    const std::string broken = EncodeOggTone(2, 22050, 1000, {.editSetup = OverfillFirstCodebook});
    ASSERT_TRUE(overfilled);
    std::string gap = broken;
    gap.insert(gap.rfind("OggS"), 2, '\0');
    const std::string first = EncodeOggTone(2, 22050, 3000);
    const std::string second = EncodeOggTone(2, 22050, 3000, {.serial = 2});
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"codebooks that make no code", broken},
        {"codebooks that make no code, bytes before the last page", gap},
        {"a second stream", first + second},
        {"a second stream cut short", first + FirstPage(second)},
    };
    for (const auto& c : cases) {
        Snd::OggLoader loader;
        EXPECT_FALSE(loader.Open(dir.Write("sound.ogg", c.bytes))) << c.what;
        loader.Close();
    }
    Snd::OggLoader loader;
    EXPECT_TRUE(loader.Open(dir.Write("sound.ogg", first)));
}

TEST(OggLoader, AFileCutShortEndsItsReadsEarly) {
    TempDir dir;
    const std::string whole = EncodeOggTone(2, 44100, 44100);
    for (size_t cut : {whole.size() / 2, whole.size() - 100, size_t{200}}) {
        const std::string path = dir.Write("cut.ogg", whole.substr(0, cut));
        Snd::OggLoader loader;
        if (!loader.Open(path)) continue;  // too little left to be Ogg Vorbis
        std::string bytes(loader.GetSize() + 100, '\0');
        EXPECT_LE(loader.Read(bytes.data(), static_cast<uint32_t>(bytes.size())), loader.GetSize());
    }
}

}  // namespace
