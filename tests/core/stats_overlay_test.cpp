// The statistics overlay: its text, where and in which colour it is drawn,
// the registry sizes it counts and when the longest frame time changes.
#include "compose/compose.h"
#include "core/game.h"
#include "devices/fake_graphic_device.h"
#include "platform/input/input.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

using testing_support::EngineFixture;
using testing_support::FakeGraphicDevice;
using testing_support::OpenInputOnFakeGraphics;

namespace {

// Opaque yellow as an engine colour (bytes R, G, B, A).
constexpr uint32_t kYellow = 0xFF00FFFFu;

std::string Overlay(int32_t fps, int32_t prAni, int32_t checkB, int32_t prCmp, int32_t prScn, int32_t prCmpScn,
                    int32_t prCmpSnd, int32_t prSnd, int32_t draw, int32_t iCont, int32_t aniT, int32_t sndT,
                    int32_t xsht, int32_t cmps, int32_t scns, int32_t maxFrameTime) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "FPS: %d \nPrAni: %d \nCheckB %d \nPrCmp %d \nPrScn %d \nPrCmpScn %d \nPrCmpSnd %d \nPrSnd %d \n"
                  "Draw %d \nICont: %d AniT: %d SndT: %d Xsht: %d Cmps: %d Scns: %d \n MaxFrameTime %d",
                  fps, prAni, checkB, prCmp, prScn, prCmpScn, prCmpSnd, prSnd, draw, iCont, aniT, sndT, xsht, cmps,
                  scns, maxFrameTime);
    return text;
}

class StatsOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::input::ClearSimulations();
        Game().Init();
        ASSERT_TRUE(OpenInputOnFakeGraphics(Game(), 640, 480));
        device = static_cast<FakeGraphicDevice*>(Game().graphicDevice);
        engine.CreateConsole();
    }
    void TearDown() override {
        // The placeholders stand for objects the registries do not own here.
        Game().imageContainers.clear();
        Game().aniTemplates.clear();
        Game().soundTemplates.clear();
        Game().xSheets.clear();
        Game().xSheets20.clear();
        Game().composes.clear();
    }
    CGame& Game() { return engine.Game(); }

    EngineFixture engine;
    FakeGraphicDevice* device = nullptr;
    // The button check walks the compositions every frame: these stand in for them.
    CCompose composes[6];
};

// Drawn after the console while it shows, at half the back buffer's width and
// 10 down, in yellow. The counts are the registries' sizes; sheets of the
// second kind are not counted, and the time of the composition scenarios is 0
// from the start of the loop.
TEST_F(StatsOverlayTest, ShowsThePhaseTimesAndRegistrySizesWhileTheConsoleShows) {
    engine.WriteStartup(R"(
        activateConsole(1)
        function idle() pause(0) end
        playScn("idle", 0, 0) playScn("idle", 0, 0) playScn("idle", 0, 0)
    )");
    ASSERT_TRUE(Game().InitScript());
    Game().imageContainers.assign(1, nullptr);
    Game().aniTemplates = {{"a", nullptr}, {"b", nullptr}};
    Game().soundTemplates.assign(3, nullptr);
    Game().xSheets.assign(4, nullptr);
    Game().xSheets20.assign(5, nullptr);
    for (CCompose& compose : composes) Game().composes.push_back(&compose);
    Game().timePrCmpScn = 77;

    // Hidden in frames 0 and 1, shown from frame 2 on.
    engine.onFrame = [this](int frame) {
        if (frame == 2) Game().ShowConsole(true);
    };
    engine.RunFrames(4);
    ASSERT_EQ(device->texts.size(), 2u);
    // The fixture moves the clock 10 ms in each frame's callback, which the
    // button check's time includes; every other phase takes no time. The first
    // frame counted one frame a second.
    for (const FakeGraphicDevice::DrawnText& drawn : device->texts) {
        EXPECT_EQ(drawn.text, Overlay(1, 0, 10, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 6, 3, 0));
        EXPECT_EQ(drawn.x, 320);
        EXPECT_EQ(drawn.y, 10);
        EXPECT_EQ(drawn.colour, kYellow);
    }
}

// The longest frame time is the last draw time above 10 ms the overlay saw;
// the text is cut at 199 characters.
TEST_F(StatsOverlayTest, KeepsTheLastDrawTimeAboveTenAndCutsLongText) {
    engine.WriteStartup("");
    ASSERT_TRUE(Game().InitScript());
    const struct {
        int32_t timeDraw;
        int32_t maxFrameTime;
    } steps[] = {{5, 0}, {11, 11}, {10, 11}, {-20, 11}, {40, 40}, {12, 12}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.timeDraw);
        Game().timeDraw = s.timeDraw;
        Game().DrawStats();
        EXPECT_EQ(Game().maxFrameTime, s.maxFrameTime);
        EXPECT_EQ(device->texts.back().text, Overlay(0, 0, 0, 0, 0, 0, 0, 0, s.timeDraw, 0, 0, 0, 0, 0, 0,
                                                     s.maxFrameTime));
    }

    CGame& g = Game();
    g.fps = g.timePrAni = g.timeCheckB = g.timePrCmp = g.timePrScn = g.timePrCmpScn = INT32_MIN;
    g.timePrCmpSnd = g.timePrSnd = g.timeDraw = g.maxFrameTime = INT32_MIN;
    g.DrawStats();
    const std::string full = Overlay(INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN,
                                     INT32_MIN, INT32_MIN, 0, 0, 0, 0, 0, 0, INT32_MIN);
    ASSERT_GT(full.size(), 199u);
    EXPECT_EQ(device->texts.back().text, full.substr(0, 199));
}

}  // namespace
