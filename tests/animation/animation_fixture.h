// Shared by the animation tests: a started game (an empty start script unless
// a test writes one) with its data folder as the search directory, small at30
// and plain image files written there, templates and animations made straight
// from C++, and the animation pass run at chosen clock values.
#pragma once

#include "animation/ani_template.h"
#include "animation/animation.h"
#include "core/game.h"
#include "devices/graphic_device.h"
#include "resources/image_container.h"
#include "support/frame_capture.h"
#include "support/at_file_writer.h"
#include "support/engine_fixture.h"
#include "support/plain_image_writer.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstring>
#include <string>
#include <vector>

namespace animation_test {

// The clock value at which the tests' animations are made.
constexpr uint32_t kStart = 100000;

// The colours the drawing tests paint their frames in and read back (A8R8G8B8).
constexpr uint32_t kNothing = 0x00000000u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// An at30 file of `frames` frames of 8 x 8 pixels side by side in one texture,
// frame i with hotspot (i, 2 i) and, when `shapes`, a solid square as its shape.
inline std::string At30Strip(int32_t frames, bool shapes) {
    testing_support::AtFile file;
    for (int32_t i = 0; i < frames; ++i) {
        testing_support::AtFrame frame;
        frame.texture = 0;
        frame.x = 8 * i;
        frame.width = frame.height = 8;
        frame.hotspotX = i;
        frame.hotspotY = 2 * i;
        if (shapes) frame.polygons.push_back(testing_support::RectanglePolygon(0, 0, 8, 8));
        file.frames.push_back(frame);
    }
    file.textures.push_back(testing_support::EncodePng(
        testing_support::SolidPicture(8 * (frames > 0 ? frames : 1), 8, 0xFFFFFFFFu)));
    return testing_support::EncodeAt30(file);
}

class AnimationTest : public testing::Test {
protected:
    AnimationTest() : engine(kStart) {}

    void SetUp() override { StartGame(""); }

    // Starts the game with this start script; the data folder is the one search directory.
    void StartGame(const std::string& startup) {
        engine.WriteStartup("addPath(\"../data/\")\n" + startup);
        ASSERT_TRUE(engine.Start()) << engine.ConsoleLog();
        Game().frameTime = kStart;
    }

    CGame& Game() { return engine.Game(); }

    double Call(const std::string& call) { return engine.Call(call); }
    bool Reported(const std::string& text) const { return engine.Reported(text); }
    // The first animation of that name in the grid, compositions' included.
    CAnimation* Named(const std::string& name) { return Game().FindAnimation(name, false); }

    // Opens the graphics device on a window of that size.
    void OpenScreen(int32_t width, int32_t height) {
        ASSERT_TRUE(Game().graphicDevice->Init(width, height, false, false, "animation test", nullptr, nullptr));
        screenWidth_ = width;
        screenHeight_ = height;
    }
    // One draw pass into the capture: the screen's pixels as A8R8G8B8 values, top row first.
    std::vector<uint32_t> CaptureScreen() {
        testing_support::FrameCapture capture(screenWidth_, screenHeight_);
        EXPECT_TRUE(capture.Take(Game()));
        return capture.Pixels();
    }
    // A draw pass kept in pixels_; At reads the pixel at (x, y) of it.
    void Capture() { pixels_ = CaptureScreen(); }
    uint32_t At(int32_t x, int32_t y) const { return pixels_[static_cast<size_t>(y) * screenWidth_ + x]; }

    // Writes data/<name> and returns the name to give to a template.
    std::string Data(const std::string& name, const std::string& bytes) {
        engine.WriteFile("data/" + name, bytes);
        return name;
    }

    // A template on a 10-frame at30 file with shapes, in a group mapped to layer 1.
    AniTemplate* Template(const std::string& name, AniTemplateDefaults defaults = {}) {
        if (defaults.subLayer == 0) defaults.subLayer = 1;
        if (defaults.firstFrame == 0) defaults.firstFrame = 1;
        if (defaults.lastFrame == 0) defaults.lastFrame = 5;
        Game().SetGroupLayer("", 1);
        static const std::string strip = At30Strip(10, true);
        auto* t = new AniTemplate(name, Data("strip.at", strip), defaults);
        EXPECT_EQ(Game().FindAniTemplate(name), t) << engine.ConsoleLog();
        return t;
    }

    // An animation of the template, made at the current frameTime.
    CAnimation* Play(AnimationParams p) {
        auto* a = new CAnimation(p);
        EXPECT_TRUE(a->IsComplete()) << engine.ConsoleLog();
        return a;
    }

    // An animation of the template in the cursor's slot aniLayers[0][0][0], as
    // setCursor puts it there.
    CAnimation* PlaceCursor(const std::string& templateName) {
        CAnimation* cursor = Play({.name = kCursorName, .templateName = templateName, .loops = 0, .subLayer = 0});
        auto& grid = Game().aniLayers;
        if (grid.empty()) grid.resize(1);
        if (grid[0].empty()) grid[0].resize(1);
        grid[0][0].insert(grid[0][0].begin(), cursor);
        cursor->layer = 0;
        cursor->MarkPlacedInGrid();
        return cursor;
    }

    // Runs the animation pass at kStart + ms.
    void PassAt(uint32_t ms) {
        Game().frameTime = kStart + ms;
        Game().ProcessAnimations();
    }

    bool Alive(const CAnimation* a) {
        for (const auto& layer : Game().aniLayers)
            for (const auto& slots : layer)
                for (const CAnimation* slot : slots)
                    if (slot == a) return true;
        return false;
    }

    testing_support::EngineFixture engine;
    std::vector<uint32_t> pixels_;  // the last Capture

private:
    int32_t screenWidth_ = 0, screenHeight_ = 0;
};

}  // namespace animation_test
