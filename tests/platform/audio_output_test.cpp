// The real-time outputs: SDL's audio device (the dummy driver here) and the
// null output a device falls back to when SDL opens none. Both consume sound
// on their own thread while other threads work the buffers.
#include "audio_test_device.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using namespace audio_test;

// Waits until the buffer's play cursor has moved `bytes` past where it stood;
// false after a generous time (the output is stuck).
bool CursorMoves(Buffer& buffer, uint32_t bytes) {
    Cursors start;
    if (Failed(buffer.GetCurrentPosition(start))) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        Cursors now;
        if (Failed(buffer.GetCurrentPosition(now))) return false;
        const uint32_t size = buffer.Info().bytes;
        if ((now.play + size - start.play) % size >= bytes) return true;
        std::this_thread::yield();
    }
    return false;
}

class RealTimeOutput : public ::testing::TestWithParam<const char*> {};

TEST_P(RealTimeOutput, ConsumesPlayingBuffersWhileOtherThreadsWorkThem) {
    const char* driver = GetParam();
    setenv("SDL_AUDIODRIVER", driver, 1);
    Startup();
    Ref<Device> device;
    ASSERT_EQ(CreateDevice(device), Result::Ok);
    ASSERT_EQ(device->Initialize(), Result::Ok);
    EXPECT_EQ(device->Output(), std::string(driver) == "dummy" ? OutputKind::Sdl : OutputKind::Null);

    const WaveFormat format = Pcm(22050, 16, 2);
    BufferDesc desc{kSecondaryFlags, format.avgBytesPerSec, &format};  // one second
    Ref<Buffer> ring;
    ASSERT_EQ(device->CreateSoundBuffer(desc, ring), Result::Ok);
    ASSERT_EQ(ring->Play(kPlayLooping), Result::Ok);

    // Another thread keeps rewriting what the output has just consumed, as a
    // stream does, and makes and drops duplicates, while this one waits.
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        uint32_t last = 0;
        while (!stop.load()) {
            Cursors cursors;
            if (Failed(ring->GetCurrentPosition(cursors))) break;
            if (cursors.play > last) {
                LockedRegions regions;
                if (ring->Lock(last, cursors.play - last, 0, regions) == Result::Ok) {
                    for (uint8_t& byte : regions.first) byte = 1;
                    ring->Unlock(regions);
                }
            }
            last = cursors.play;
            Ref<Buffer> copy;
            if (device->DuplicateSoundBuffer(ring.Get(), copy) == Result::Ok) copy->SetVolume(-100);
            std::this_thread::yield();
        }
    });
    EXPECT_TRUE(CursorMoves(*ring, format.avgBytesPerSec / 20));  // 50 ms
    stop = true;
    writer.join();
    ring.Reset();
    device.Reset();
    Shutdown();
}

INSTANTIATE_TEST_SUITE_P(Drivers, RealTimeOutput, ::testing::Values("dummy", "no-such-driver"));

}  // namespace
