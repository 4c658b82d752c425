// The audio manager: opening and closing, loading files into sounds, the lists,
// the ring pool and the walk of the audio thread (run by hand here).
#include "audio/in_memory_sound.h"
#include "sound_fixture.h"

#include <functional>

namespace {

using namespace sound_test;
using namespace sound_files;

// One second in the output format: 44100 frames of 2 channels with 2 bytes each make 176400 bytes.
// The tests reckon buffer sizes and the three-second rings from it.
constexpr uint32_t kSecond = 176400;

TEST(AudioManagerLife, InitOpensTheDeviceAndEveryFailureUndoesIt) {
    // The sink has to live before Init runs and until Done: with it in place the device reports
    // the Manual output, so nothing here depends on a sound card.
    platform::audio::ManualSink sink;
    EXPECT_SOUND_FAILURE(Snd::AudioManager::Instance(), "AudioManager not initialized");
    struct Case {
        Call call;
        const char* message;
    };
    const Case cases[] = {
        {Call::CreateDevice, "AudioManager::Init: CoCreatelnstance for DirectSound failed."},
        {Call::Initialize, "AudioManager::Init: IDirectSound_Initialize failed."},
        {Call::SetCooperativeLevel, "AudioManager::Init: SetCooperativeLevel failed."},
        {Call::CreateSoundBuffer, "AudioManager::Init: CreateSoundBuffer failed."},
        {Call::SetFormat, "AudioManager::Init: SetFormat failed."},
        {Call::Play, "AudioManager::Init: Play failed."},
        {Call::SetVolume, "AudioManager::SetVolume: SetVolume failed."},
    };
    // Each round arms one failure and expects Init to throw with the matching message. Afterwards
    // there must be no instance and the startup count must be back at zero, so the next round
    // starts from a closed manager. The SetVolume row has its message from
    // AudioManager::SetVolume, which shows that Init sets a volume as well. An armed failure is
    // used up by the call it hits, so the plain Init after the loop succeeds.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        platform::audio::FailNext(c.call, Result::Generic);
        EXPECT_SOUND_FAILURE(Snd::AudioManager::Init(nullptr, Snd::AudioManager::AudioThread::ByHand), c.message);
        EXPECT_SOUND_FAILURE(Snd::AudioManager::Instance(), "AudioManager not initialized");
        EXPECT_EQ(platform::audio::StartupCount(), 0);
    }
    // Only the address matters: it serves as the window handle and is compared with what the
    // device was given.
    int window = 0;
    Snd::AudioManager::Init(&window, Snd::AudioManager::AudioThread::ByHand);
    // The refused second Init must leave the first manager as it was; the checks below read their
    // device from it.
    EXPECT_SOUND_FAILURE(Snd::AudioManager::Init(nullptr), "AudioManager allready initialized");
    platform::audio::Device* device = Snd::AudioManager::Instance()->GetDevice();
    EXPECT_EQ(device->Window(), &window);
    EXPECT_EQ(device->Level(), platform::audio::CooperativeLevel::Priority);
    EXPECT_EQ(device->Output(), platform::audio::OutputKind::Manual);
    EXPECT_EQ(platform::audio::StartupCount(), 1);
    Snd::AudioManager::Done();
    EXPECT_EQ(platform::audio::StartupCount(), 0);
    Snd::AudioManager::Done();  // nothing left to close
}

TEST(AudioManagerLife, WithoutLoadersNothingLoads) {
    platform::audio::ManualSink sink;
    Snd::AudioManager::Init(nullptr, Snd::AudioManager::AudioThread::ByHand);
    // With no loader registered the answer is a null pointer, not an exception. Once loaders are
    // registered, a file that cannot be opened throws instead.
    EXPECT_EQ(Snd::AudioManager::Instance()->LoadSound("anything.wav", 0), nullptr);
    Snd::AudioManager::Done();
}

using AudioManagerTest = SoundTest;

TEST_F(AudioManagerTest, ThePrimaryBufferPlaysTheOutputFormatAtFullVolume) {
    platform::audio::WaveFormat format{};
    // The primary buffer is the device's one: a request for it shares it.
    platform::audio::Ref<Buffer> primary;
    // The request gives no size and no format, so the format read back below is the one the
    // manager set on the shared buffer.
    platform::audio::BufferDesc desc{platform::audio::flags::kPrimaryBuffer, 0, nullptr};
    ASSERT_EQ(manager->GetDevice()->CreateSoundBuffer(desc, primary), Result::Ok);
    ASSERT_EQ(primary->GetFormat(format), Result::Ok);
    EXPECT_EQ(format.samplesPerSec, 44100u);
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.bitsPerSample, 16);
    const platform::audio::BufferInfo info = primary->Info();
    EXPECT_EQ(info.flags, 0xC1u);
    EXPECT_TRUE(info.playing);
    EXPECT_EQ(info.volume, 0);
    manager->SetVolume(Snd::Volume(0.5));
    // Buffer volumes are hundredths of a decibel with 0 as full volume: 2000 * log10(0.5) is about
    // -602.06, kept as -602. The info taken above is a copy from before the change, so the buffer
    // is asked again.
    EXPECT_EQ(primary->Info().volume, -602);
}

TEST_F(AudioManagerTest, LoadsFilesInMemoryThroughTheFirstLoaderThatTakesThem) {
    const std::string pcm = NoiseBytes(kSecond);
    Snd::Sound* wavSound = Load(PcmWav(44100, 16, 2, pcm));
    EXPECT_EQ(wavSound->GetDuration(), 1000u);
    EXPECT_EQ(wavSound->GetBufferBytes(), kSecond);
    const platform::audio::BufferInfo info = BufferOf(wavSound)->Info();
    EXPECT_EQ(info.flags, 0x10188u);
    // The whole buffer is compared with the source, so a missing, moved or extra byte fails the
    // test.
    EXPECT_EQ(std::string(static_cast<const char*>(info.data), info.bytes), pcm);
    // The prototypes are closed again after every load.
    EXPECT_EQ(wav.GetSize(), 0u);

    Snd::Sound* oggSound = LoadPath(kThemeSounds + "bell.oga");
    ASSERT_NE(oggSound, nullptr);
    const std::string reference = DecodeOggReference(kThemeSounds + "bell.oga");
    const platform::audio::BufferInfo oggInfo = BufferOf(oggSound)->Info();
    EXPECT_EQ(std::string(static_cast<const char*>(oggInfo.data), oggInfo.bytes), reference);
    // The reference is 16-bit stereo, so its size divided by 4 gives the frames. The cast cuts the
    // milliseconds to a whole number, as the duration does. The formula holds only for a file at
    // 44100 Hz.
    EXPECT_EQ(oggSound->GetDuration(), static_cast<uint32_t>(reference.size() / 4 / 44100.0 * 1000));

    // Other projects' 8-bit WAV files with extra chunks.
    for (const char* name : {"boom.wav", "whiff.wav", "house_lo.wav"}) {
        SCOPED_TRACE(name);
        const std::string file = ReadInstalled(kGameExamples + name);
        Snd::Sound* sound = LoadPath(kGameExamples + name);
        const platform::audio::BufferInfo bytes = BufferOf(sound)->Info();
        // Only the contents of the data chunk may reach the buffer. Bytes from the extra chunks
        // would change both the length and the text compared here.
        EXPECT_EQ(std::string(static_cast<const char*>(bytes.data), bytes.bytes), DataChunkOf(file));
    }
}

TEST_F(AudioManagerTest, FilesThatCannotBeLoadedFailWithTheirMessagesAndLeaveNothing) {
    const std::string pcm = NoiseBytes(400);
    struct Case {
        const char* what;
        std::string file;  // empty: no file at all
        std::string message;
    };
    // All the cases share this one path. The first row runs before anything is written there, so
    // it must stay first; each later row overwrites the file of the row before.
    const std::string missing = dir.Path() + "/missing.wav";
    // The rows fail at different stages. Most are turned down while loading, the damaged one with
    // the WAV reader's own message, while the last two get as far as creating the buffer. The row
    // without block alignment patches bytes 32 and 33: 12 bytes of RIFF header, 8 of chunk header
    // and 12 into the format put the alignment there. The explicit length of 2 is needed because
    // "\0\0" taken as a C string is empty.
    const Case cases[] = {
        {"missing", "", "Can't open file " + missing},
        {"neither WAV nor Ogg", "plain text", "Can't load file " + missing},
        {"damaged WAV", RiffWave({{"LIST", "x"}}), "CWAVFile::Load: invalid WAV file data (FMT subchunk not found)."},
        {"no channels", RiffWave({FmtChunk(1, 0, 44100, 16, 16, 4), {"data", pcm}}), "Can't load file " + missing},
        {"no rate", RiffWave({FmtChunk(1, 2, 0, 16, 16, 4), {"data", pcm}}), "Can't load file " + missing},
        {"no block alignment", RiffWave({FmtChunk(1, 2, 44100, 16, 16, 0xFFFF), {"data", pcm}}).replace(32, 2, "\0\0", 2),
         "Can't load file " + missing},
        {"4 bits", RiffWave({FmtChunk(0x11, 1, 22050, 4, 20, 256), {"data", pcm}}), "Can't load file " + missing},
        {"no data", PcmWav(44100, 16, 2, ""), "AudioManager::LoadSound: Create ds buffer failed"},
        {"not PCM", RiffWave({FmtChunk(3, 2, 44100, 32), {"data", pcm}}), "AudioManager::LoadSound: Create ds buffer failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.file.empty()) dir.Write("missing.wav", c.file);
        // After the exception no sound may be registered and both prototypes must be closed again,
        // or the next row would start with leftovers.
        EXPECT_SOUND_FAILURE(manager->LoadSound(missing, 0), c.message);
        EXPECT_EQ(manager->SoundCount(), 0u);
        EXPECT_EQ(wav.GetSize(), 0u);
        EXPECT_EQ(ogg.GetSize(), 0u);
    }
    // The ADPCM file of the example game: 4 bits per sample cannot be timed.
    ReadInstalled(kGameExamples + "secosmic_lo.wav");
    EXPECT_SOUND_FAILURE(manager->LoadSound(kGameExamples + "secosmic_lo.wav", 0),
                         "Can't load file " + kGameExamples + "secosmic_lo.wav");
    dir.Write("good.wav", PcmWav(44100, 16, 2, pcm));
    // The file itself is good, so the type is the only thing to object to. The types used in these
    // tests are 0 for a sound in memory, 1 for a stream from the file and 2 for a stream from a
    // copy in memory.
    EXPECT_SOUND_FAILURE(manager->LoadSound(dir.Path() + "/good.wav", 3), "Unknown sound type");
    // These failures strike after the buffer has been made, while it is being filled. The live
    // buffer count below shows that the half-filled buffer is released too.
    for (Call call : {Call::Lock, Call::Unlock}) {
        platform::audio::FailNext(call, Result::Generic);
        EXPECT_THROW(manager->LoadSound(dir.Path() + "/good.wav", 0), Zendro::Exception);
    }
    EXPECT_EQ(manager->SoundCount(), 0u);
    EXPECT_EQ(manager->GetDevice()->LiveBuffers(), 0u);
}

TEST_F(AudioManagerTest, TotalBytesCountEveryBufferAndThreeSecondsPerStream) {
    const std::string file = PcmWav(44100, 16, 2, NoiseBytes(kSecond));
    Snd::Sound* inMemory = Load(file);
    Snd::Sound* stream = Load(file, 1);
    // One second for the sound in memory plus three for the stream's ring: 176400 + 529200 =
    // 705600 bytes. The stream is counted although it has not been played and so has no ring yet.
    EXPECT_EQ(manager->GetTotalBytes(), kSecond + 3 * kSecond);
    Clone(inMemory);
    Clone(stream);
    // Clones count in full, even the one in memory that shares its bytes with the original. The
    // total is thus a sum over sounds, not the memory really in use.
    EXPECT_EQ(manager->GetTotalBytes(), 2 * kSecond + 6 * kSecond);
    Snd::Sound* fromMemory = Load(file, 2);
    // A stream from memory also reports the size of its ring, three seconds, although the file
    // lasts only one.
    EXPECT_EQ(fromMemory->GetBufferBytes(), 3 * kSecond);
}

TEST_F(AudioManagerTest, DoneRefusesWhileSoundsAreLoaded) {
    Snd::Sound* sound = Load(PcmWav(44100, 16, 2, NoiseBytes(400)));
    EXPECT_SOUND_FAILURE(Snd::AudioManager::Done(), "There are opened sounds exist");
    // A refused Done must not close anything: the same manager is still there and can release the
    // sound.
    EXPECT_EQ(Snd::AudioManager::Instance(), manager);
    Release(sound);
    EXPECT_EQ(sound, nullptr);
    Snd::AudioManager::Done();
    EXPECT_SOUND_FAILURE(Snd::AudioManager::Instance(), "AudioManager not initialized");
    // The fixture's pointer went stale with Done, so a new manager is opened and stored in it.
    // ByHand keeps the audio thread from starting, as in the other tests.
    Snd::AudioManager::Init(nullptr, Snd::AudioManager::AudioThread::ByHand);
    manager = Snd::AudioManager::Instance();
}

TEST_F(AudioManagerTest, ReleasingAPlayingSoundTakesItOutOfBothLists) {
    Snd::Sound* sound = Load(PcmWav(44100, 16, 2, NoiseBytes(kSecond)));
    sound->Play(0, 0, true);
    EXPECT_TRUE(IsPlayingInManager(sound));
    // Release sets its argument to null, so the address is kept here to look it up in the playing
    // list afterwards.
    Snd::Sound* kept = sound;
    Release(sound);
    EXPECT_FALSE(IsPlayingInManager(kept));
    EXPECT_EQ(manager->SoundCount(), 0u);
    // A stale entry in the playing list would be updated in these passes, after the sound is gone.
    Steps(3);
    // A sound the manager does not know is left alone.
    Snd::Sound* unknown = nullptr;
    manager->ReleaseSound(unknown);
}

// A sound that counts its updates and stops when told.
class FakeSound : public Snd::Sound {
public:
    // The count goes up before the throw, so an update that fails is counted too.
    void Update() override {
        ++updates;
        if (fail) throw Zendro::Exception(0, "the fake failed", "fake", 1);
    }
    void Play(uint32_t, uint32_t, bool) override { playing = true; }
    void Stop() override { playing = false; }
    bool IsPlaying() override { return playing; }
    void Pause() override {}
    void Reset() override {}
    void Resume() override {}
    void SetVolume(const Snd::Volume&) override {}
    Snd::Volume& GetVolume(Snd::Volume& out) override { return out; }
    void FadeTo(const Snd::Volume&, uint32_t, bool) override {}
    uint32_t GetDuration() override { return 0; }
    uint32_t GetBufferBytes() override { return 0; }
    uint32_t GetPosition() override { return 0; }
    Snd::Sound* Clone() override { return nullptr; }

    int updates = 0;
    // A fake starts out as playing, so a pass keeps it in the list until a test stops it.
    bool playing = true;
    bool fail = false;
};

TEST_F(AudioManagerTest, TheWalkEndsAtTheFirstStoppedSound) {
    FakeSound first, second, third;
    first.playing = false;
    for (FakeSound* sound : {&first, &second, &third}) manager->AddPlayingSound(sound);
    manager->AddPlayingSound(&second);  // once only
    // The list is first, second, third. The pass updates first, finds it stopped, drops it and
    // ends there, so the other two must wait for the next pass although they are playing.
    Snd::AudioManager::RunPass();
    EXPECT_EQ(first.updates, 1);
    EXPECT_EQ(second.updates, 0);
    EXPECT_EQ(third.updates, 0);
    // The order of adding is kept, and second appears once although it was added twice.
    EXPECT_EQ(manager->PlayingSounds(), (std::vector<Snd::Sound*>{&second, &third}));
    // A sound whose update throws is stopped and dropped; the others go on.
    second.fail = true;
    Snd::AudioManager::RunPass();
    EXPECT_FALSE(second.playing);
    EXPECT_EQ(Snd::AudioManager::LastThreadFailure(), "the fake failed");
    Snd::AudioManager::RunPass();
    // Two passes have run since the failure was set, yet third has been updated only once: one of
    // them did not get as far as third.
    EXPECT_EQ(third.updates, 1);
    EXPECT_EQ(manager->PlayingSounds(), (std::vector<Snd::Sound*>{&third}));
    // The fakes live on the stack, so the list has to be emptied before the test ends, or the
    // manager would keep pointers to dead objects.
    third.playing = false;
    Snd::AudioManager::RunPass();
    EXPECT_TRUE(manager->PlayingSounds().empty());
}

TEST_F(AudioManagerTest, RingsArePooledByFormatAndReusedOnceIdle) {
    const std::string file = PcmWav(22050, 16, 2, NoiseBytes(88200));
    Snd::Sound* one = Load(file, 1);
    Snd::Sound* two = Load(file, 1);
    Snd::Sound* other = Load(PcmWav(11025, 8, 1, NoiseBytes(11025)), 1);
    platform::audio::Device* device = manager->GetDevice();
    one->Play(0, 0, false);
    // The plain pointer stays valid after the stream lets go of the ring, because the pool keeps a
    // reference of its own.
    Buffer* ring = BufferOf(one);
    EXPECT_EQ(ring->Info().refs, 2u);  // the pool's and the stream's
    one->Stop();
    EXPECT_EQ(BufferOf(one), nullptr);
    // One reference left means that only the pool holds the ring. That makes it idle, and the next
    // stream with the same format may take it.
    EXPECT_EQ(ring->Info().refs, 1u);
    const uint64_t made = device->CreatedBuffers();
    two->Play(0, 0, false);
    EXPECT_EQ(BufferOf(two), ring);
    // The same address alone could come from a freed and newly made buffer; the unchanged count of
    // created buffers rules that out.
    EXPECT_EQ(device->CreatedBuffers(), made);
    one->Play(0, 0, false);  // while the other plays: a new ring
    EXPECT_NE(BufferOf(one), ring);
    other->Play(0, 0, false);  // another format
    // The pool now holds the ring two plays from, the second one of that format for one, and the
    // ring for the other format.
    EXPECT_EQ(manager->PoolSize(), 3u);
    EXPECT_EQ(BufferOf(other)->Info().format.samplesPerSec, 11025u);
    // 11025 Hz with 8 bits and one channel is 11025 bytes per second, so three seconds take 33075.
    EXPECT_EQ(BufferOf(other)->Info().bytes, 3u * 11025);

    // A ring that cannot be made is not kept in the pool.
    Snd::Sound* fourth = Load(PcmWav(8000, 16, 1, NoiseBytes(16000)), 1);
    // No pooled ring has this format, so Play must create one and runs into the failure. The
    // second Play finds the failure used up and adds the fourth ring.
    platform::audio::FailNext(Call::CreateSoundBuffer, Result::OutOfMemory);
    EXPECT_SOUND_FAILURE(fourth->Play(0, 0, false), "AudioManager::AddSoundBuffer: Create ds buffer failed");
    EXPECT_EQ(manager->PoolSize(), 3u);
    fourth->Play(0, 0, false);
    EXPECT_EQ(manager->PoolSize(), 4u);
    platform::audio::FailNext(Call::GetFormat, Result::Generic);
    // Stopping gives the ring back, so the next Play has to search the pool again. It reads the
    // formats of the pooled buffers and meets the armed failure there.
    one->Stop();
    EXPECT_SOUND_FAILURE(one->Play(0, 0, false), "QuerySoundBuffer failed: GetFormat error");
}

}  // namespace
