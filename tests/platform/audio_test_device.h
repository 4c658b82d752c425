// A sound device on the manual sink with its primary buffer at 44100 Hz,
// 16 bits, stereo, and helpers to make and fill secondary buffers.
#pragma once

#include "platform/audio/device.h"
#include "platform/audio/failures.h"
#include "platform/audio/manual_sink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace audio_test {

using namespace platform::audio;

// Derives the dependent fields so that they agree: 44100 Hz, 16 bits and 2 channels give 4 bytes a
// frame and 176400 bytes a second. Unsupported widths or channel counts stay consistent too, so a
// test of them fails for that reason alone.
inline WaveFormat Pcm(uint32_t rate, uint16_t bits, uint16_t channels) {
    const uint16_t block = static_cast<uint16_t>(bits / 8 * channels);
    return {kFormatPcm, channels, rate, block * rate, block, bits, 0};
}

// Includes volume control, which SetVolume and GetVolume need.
constexpr uint32_t kSecondaryFlags =
    flags::kGetCurrentPosition2 | flags::kCtrlPositionNotify | flags::kCtrlVolume | flags::kLocSoftware;

class AudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Injected failures belong to no device, so they are cleared before and after each test;
        // one left over would hit the next test's setup.
        ClearFailures();
        ASSERT_EQ(CreateDevice(device), Result::Ok);
        ASSERT_EQ(device->Initialize(), Result::Ok);
        // The primary buffer is asked for without size or format.
        BufferDesc desc;
        desc.flags = flags::kPrimaryBuffer | flags::kCtrlVolume;
        ASSERT_EQ(device->CreateSoundBuffer(desc, primary), Result::Ok);
    }
    void TearDown() override { ClearFailures(); }

    Ref<Buffer> Make(const WaveFormat& format, uint32_t bytes, uint32_t flags = kSecondaryFlags) {
        BufferDesc desc;
        desc.flags = flags;
        desc.bytes = bytes;
        desc.format = &format;
        Ref<Buffer> buffer;
        // A fatal assertion can't be used in a function that returns a value. If creation fails,
        // the test is marked failed and the caller gets an empty reference.
        EXPECT_EQ(device->CreateSoundBuffer(desc, buffer), Result::Ok);
        return buffer;
    }

    // A buffer holding exactly these bytes.
    Ref<Buffer> MakeWith(const WaveFormat& format, const std::vector<uint8_t>& bytes) {
        Ref<Buffer> buffer = Make(format, static_cast<uint32_t>(bytes.size()));
        LockedRegions regions;
        // A lock of the full size from 0 never wraps, so the first region takes all the bytes. The
        // vector must not be empty, since a buffer of no bytes is refused.
        EXPECT_EQ(buffer->Lock(0, static_cast<uint32_t>(bytes.size()), 0, regions), Result::Ok);
        std::memcpy(regions.first.data(), bytes.data(), bytes.size());
        EXPECT_EQ(buffer->Unlock(regions), Result::Ok);
        return buffer;
    }

    // The result is in bytes, not frames.
    uint32_t PlayCursor(Buffer& buffer) {
        Cursors cursors;
        EXPECT_EQ(buffer.GetCurrentPosition(cursors), Result::Ok);
        return cursors.play;
    }

    // Declared first, the sink exists before the device is initialized and is destroyed last,
    // after the primary buffer and the device have been released.
    ManualSink sink;
    Ref<Device> device;
    Ref<Buffer> primary;
};

// 16-bit samples as little-endian bytes.
inline std::vector<uint8_t> Bytes16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes(samples.size() * 2);
    // Copies the samples in the machine's own byte order.
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

}  // namespace audio_test
