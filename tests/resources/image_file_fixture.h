// Shared by the image-file tests: a started game with its graphics device open
// (unless a test keeps it closed) and the console created (so fatal reports
// can be read back), files written into its data folder, containers loaded
// from them, and the pixels of their textures and images.
#pragma once

#include "core/game.h"
#include "devices/graphic_device.h"
#include "devices/image.h"
#include "devices/texture_loader.h"
#include "platform/gfx/texture.h"
#include "resources/image_container.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace image_test {

class ImageFileTest : public testing::Test {
protected:
    explicit ImageFileTest(bool openDevice = true) {
        EXPECT_TRUE(engine.Start(""));
        if (openDevice) {
            EXPECT_TRUE(engine.Game().graphicDevice->Init(64, 48, false, false, "images", nullptr, nullptr));
        }
        engine.CreateConsole();
    }

    std::string Write(const std::string& name, const std::string& bytes) {
        return engine.WriteFile("data/" + name, bytes);
    }
    std::unique_ptr<ImageContainer> Load(const std::string& path, int32_t loadMode = kLoadEverything,
                                         int32_t frameWidth = 0, int32_t frameHeight = 0) {
        return std::make_unique<ImageContainer>(path, frameWidth, frameHeight, loadMode);
    }
    std::unique_ptr<ImageContainer> WriteAndLoad(const std::string& name, const std::string& bytes,
                                                 int32_t loadMode = kLoadEverything) {
        return Load(Write(name, bytes), loadMode);
    }
    std::string Log() const { return engine.ConsoleLog(); }
    void ClearLog() { engine.Game().ClearConsole(); }
    CGame& Game() { return engine.Game(); }

    testing_support::EngineFixture engine;
};

// Before setGraphics: the graphics device exists but is not open.
class ImageFileWithoutDeviceTest : public ImageFileTest {
protected:
    ImageFileWithoutDeviceTest() : ImageFileTest(false) {}
};

// A texel of level 0 (A8R8G8B8 value; DXT5 decoded); 0 without a texture.
inline uint32_t Texel(const TextureHolder& holder, int32_t x, int32_t y) {
    uint32_t value = 0;
    if (holder.texture) holder.texture->Level(0)->ReadArgb(platform::gfx::Rect{x, y, x + 1, y + 1}, &value, 1);
    return value;
}

inline platform::gfx::SurfaceDesc TextureDesc(const TextureHolder& holder) {
    platform::gfx::SurfaceDesc desc;
    if (holder.texture) holder.texture->GetLevelDesc(0, desc);
    return desc;
}

// A pixel of an image through its lock (0 outside it or without a texture).
inline uint32_t ImagePixel(VImage& image, int32_t x, int32_t y) {
    uint32_t value = 0;
    if (!image.Lock()) return 0;
    image.GetPixel(&value, x, y);
    image.Unlock();
    return value;
}

inline bool SameSegment(const CollisionSegment& a, const CollisionSegment& b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

inline testing::AssertionResult SamePolygon(const CollisionPolygon& actual, const CollisionPolygon& expected) {
    if (actual.size() != expected.size())
        return testing::AssertionFailure() << actual.size() << " segments, expected " << expected.size();
    for (size_t i = 0; i < actual.size(); ++i) {
        const CollisionSegment& a = actual[i];
        if (!SameSegment(a, expected[i]))
            return testing::AssertionFailure() << "segment " << i << " is (" << a.x1 << "," << a.y1 << ")-("
                                               << a.x2 << "," << a.y2 << ")";
    }
    return testing::AssertionSuccess();
}

}  // namespace image_test
