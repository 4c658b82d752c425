// Shared by the lifecycle tests: a game whose graphics, input and sound are
// open headless (the sound on the manual sink, movies on manual streaming),
// with the console made by setGraphics so that fatal errors report and halt,
// and a data folder holding one of each kind of file a script loads: an
// animation, a sound, a composition that places the animation and starts the
// sound, a streamed animation, a sheet, a controller and a walk area. Every
// frame renders 10 ms of output and settles the movie streams before the
// frame's passes run.
#pragma once

#include "core/game.h"
#include "devices/graphic_device.h"
#include "platform/window/window.h"
#include "platform/audio/manual_sink.h"
#include "platform/video/manual_streaming.h"
#include "support/at_file_writer.h"
#include "support/cmp_file_writer.h"
#include "support/engine_fixture.h"
#include "support/plain_image_writer.h"
#include "support/png_writer.h"
#include "support/sheet_file_writer.h"
#include "support/stream_file_writer.h"
#include "support/walk_area_writer.h"
#include "support/wav_writer.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <optional>
#include <string>

namespace lifecycle_test {

using namespace testing_support;

// 200 ms of a constant level, 22050 Hz 16-bit mono.
inline std::string ToneWav() {
    std::string pcm;
    for (int i = 0; i < 4410; ++i) PutInt16(pcm, 3000);
    return PcmWav(22050, 16, 1, pcm);
}

// box.cmp: three frames of 20 ms placing fig.at, whose sound column starts
// tone.wav in the first frame; the second frame is marked "mid".
inline std::string BoxCmp(const std::string& middleScript = "") {
    CmpFile file;
    file.frames = {{20, ""}, {20, middleScript}, {20, ""}};
    CmpElement element;
    element.file = "fig.at";
    element.id = 1;
    for (int i = 0; i < 3; ++i) {
        CmpElementCell cell;
        cell.frame = i;
        cell.x = 4.0f;
        cell.y = 4.0f;
        element.cells.push_back(cell);
    }
    file.elements.push_back(element);
    CmpColumn column;
    column.file = "tone.wav";
    CmpSoundCell start;
    start.command = 1;
    start.loops = 1;
    start.volume = 1.0f;
    column.cells = {start, {}, {}};
    file.columns.push_back(column);
    file.marks.push_back({"mid", 1, {}});
    return WriteTextCmp(file);
}

// fig.at: four 8 x 8 frames, each hit by the mouse over its whole rectangle.
inline std::string FigAt() {
    AtFile file = FrameStrip(4, 8, 0xFF336699u);
    for (AtFrame& frame : file.frames) frame.polygons.push_back(RectanglePolygon(0, 0, 8, 8));
    return EncodeAt30(file);
}

// The data folder: fig.at, tone.wav, box.cmp, the streamed animation
// door.txt (frames.dat), the sheet two.xs, the controller keys.ctl and the
// walk area area.wlk.
inline void WriteGameData(EngineFixture& engine) {
    auto data = [&engine](const std::string& name, const std::string& bytes) { engine.WriteFile("data/" + name, bytes); };
    data("fig.at", FigAt());
    data("tone.wav", ToneWav());
    data("box.cmp", BoxCmp());
    data("frames.dat",
         EncodeStreamData({EncodePng(SolidPicture(2, 2, 0xFF112233u)), EncodePng(SolidPicture(4, 2, 0xFF445566u))}));
    data("door.txt", StreamDescription("frames.dat;", 2, 2, {0, 1, 1, 0}));
    data("two.xs", EncodeXSheet(2, 1, {1, 1}, {{1, 1}}));
    data("keys.ctl", EncodeController({{0, 1, 2}, {1, 3, 4}, {2, 5, 6}}));
    data("area.wlk", WriteWalkArea({8,
                                    {Polygon(8, {{10.5, 10.5}, {400, 10.5}, {400, 400}, {10.5, 400}}),
                                     Rectangle(8, 160, 160, 240, 240)}}));
}

// The start of every start script: the devices, the data folder, the group
// layer of the template Fig.
inline const std::string kStartLua =
    "setGraphics(0, 64, 48, 0, 'lifecycle test')\naddPath('../data/')\nsetGroupLayer('Fig', 1)\n";

class LifecycleTest : public testing::Test {
protected:
    void SetUp() override {
        WriteGameData(engine);
        engine.onFrame = [this](int) {
            sink.Render(441);
            if (streaming) streaming->Settle();
        };
    }

    // Starts the game with everything open, then runs `lua` in the start script.
    void StartGame(const std::string& lua = "") {
        ASSERT_TRUE(engine.Start(kStartLua + lua))
            << engine.ConsoleLog();
        ASSERT_NE(Game().console, nullptr);
        ASSERT_TRUE(sink.Attached());
    }

    // Mouse input through SDL's queue and the message pump (the engine's mouse
    // moves twice the relative movement).
    void MoveMouse(int32_t dx, int32_t dy) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = Game().graphicDevice->GetHWND()->Id();
        e.motion.xrel = dx / 2;
        e.motion.yrel = dy / 2;
        SDL_PushEvent(&e);
        platform::window::PumpMessages();
    }
    void MouseButton(uint8_t button, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = Game().graphicDevice->GetHWND()->Id();
        e.button.button = button;
        SDL_PushEvent(&e);
        platform::window::PumpMessages();
    }

    void Data(const std::string& name, const std::string& bytes) { engine.WriteFile("data/" + name, bytes); }
    CGame& Game() { return engine.Game(); }
    bool Halted() { return Game().halted; }
    std::string Log() const { return engine.ConsoleLog(); }
    // Runs frames; every one must run (the game neither ends nor stops).
    void Frames(int count) { ASSERT_EQ(engine.RunFrames(count), count) << engine.ConsoleLog(); }

    // Declared first: the sound device opens on it and is gone before it.
    platform::audio::ManualSink sink;
    EngineFixture engine;
    // Gone before the engine: a stream still alive then goes on by the real clock.
    std::optional<platform::video::ManualStreaming> streaming{std::in_place};
};

}  // namespace lifecycle_test
