// Shared by the mouse tests: a game opened by setGraphics on a 320 x 240
// window with its data folder as the search directory, the mouse and its
// buttons driven by SDL events through the message pump, and the events the
// handlers saw gathered frame by frame.
#pragma once

#include "core/game.h"
#include "devices/graphic_device.h"
#include "devices/input_device.h"
#include "platform/window/window.h"
#include "support/at_file_writer.h"
#include "support/engine_fixture.h"
#include "support/plain_image_writer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace mouse_test {

constexpr uint32_t kOpaque = 0xFFFFFFFFu;

// "mouse.at": frame 1 a 2 x 2 cursor, frame 2 a 32 x 16 button, frame 3 a
// 32 x 8 bar, each opaque with its whole rectangle as its shape.
inline std::string MouseAtlas() {
    using namespace testing_support;
    TestPicture texture = SolidPicture(64, 32, 0);
    FillRect(texture, 0, 0, 2, 2, kOpaque);
    FillRect(texture, 0, 16, 32, 16, kOpaque);
    FillRect(texture, 32, 0, 32, 8, kOpaque);
    AtFile file;
    auto frame = [&](int32_t x, int32_t y, int32_t w, int32_t h) {
        AtFrame f;
        f.x = x;
        f.y = y;
        f.width = w;
        f.height = h;
        f.polygons.push_back(RectanglePolygon(0, 0, static_cast<float>(w), static_cast<float>(h)));
        file.frames.push_back(f);
    };
    frame(0, 0, 2, 2);
    frame(0, 16, 32, 16);
    frame(32, 0, 32, 8);
    file.textures.push_back(EncodePng(texture));
    return EncodeAt30(file);
}

// "rings.at", whose frames have no polygons: frame 1 a 16 x 16 ring whose middle 8 x 8 is
// transparent; frame 2 the same ring with the hotspot (20, 0); frame 3 a
// record naming a texture the file does not have.
inline std::string RingAtlas() {
    using namespace testing_support;
    TestPicture texture = SolidPicture(16, 16, kOpaque);
    FillRect(texture, 4, 4, 8, 8, 0);
    AtFile file;
    AtFrame ring;
    ring.width = ring.height = 16;
    file.frames.push_back(ring);
    ring.hotspotX = 20;
    file.frames.push_back(ring);
    ring.texture = 7;
    file.frames.push_back(ring);
    file.textures.push_back(EncodePng(texture));
    return EncodeAt30(file);
}

// Lua that appends one word per handler call to `trace`: the event code and
// the three button values as + (down) and - (up).
inline const char* kCompactHandler = R"(
    trace = ""
    local function sign(v) if v == 1 then return "+" elseif v == -1 then return "-" end return "?" end
    function onMouse(x, y, b0, b1, b2, name, index, code)
        trace = trace .. code .. sign(b0) .. sign(b1) .. sign(b2) .. " "
    end
)";

// What one frame does to the mouse: a movement in screen pixels (the device
// moves twice the relative movement, so both are even), then SDL buttons
// going down or up.
struct Input {
    int32_t dx = 0, dy = 0;
    std::vector<std::pair<uint8_t, bool>> buttons{};
};

inline Input Move(int32_t dx, int32_t dy) { return {dx, dy, {}}; }
inline Input Press(uint8_t button) { return {0, 0, {{button, true}}}; }
inline Input Release(uint8_t button) { return {0, 0, {{button, false}}}; }

class MouseGame {
public:
    MouseGame() { platform::window::PumpMessages(); }  // nothing left over from other tests

    // Writes data/<name>.
    void Data(const std::string& name, const std::string& bytes) { engine.WriteFile("data/" + name, bytes); }

    // Starts the game: setGraphics, the data folder, mouse.at and rings.at, then `lua`.
    bool Start(const std::string& lua) {
        Data("mouse.at", MouseAtlas());
        Data("rings.at", RingAtlas());
        return engine.Start("setGraphics(0, 320, 240, 0, 'mouse test')\naddPath('../data/')\n" + lua);
    }

    // Runs one frame per input and gives, for each, what the handlers wrote into
    // `trace` for it (cleared in between), without the last blank. The input
    // of frame k reaches the input device's snapshot at the end of frame k;
    // the button check of frame k + 1 sees it and the handlers run in that
    // frame's scenario pass.
    std::vector<std::string> Run(const std::vector<Input>& inputs) {
        std::vector<std::string> seen;
        const int frames = static_cast<int>(inputs.size()) + 2;
        engine.onFrame = [&](int frame) {
            if (frame >= 2) {
                std::string t = engine.String("trace");
                if (!t.empty() && t.back() == ' ') t.pop_back();
                seen.push_back(t);
                engine.Lua("trace = ''");
            }
            if (frame < static_cast<int>(inputs.size())) Push(inputs[static_cast<size_t>(frame)]);
        };
        EXPECT_EQ(engine.RunFrames(frames), frames) << engine.ConsoleLog();
        engine.onFrame = nullptr;
        return seen;
    }

    // Sends the input through SDL's queue and the message pump.
    void Push(const Input& input) {
        const uint32_t window = engine.Game().graphicDevice->GetHWND()->Id();
        if (input.dx != 0 || input.dy != 0) {
            SDL_Event e{};
            e.type = SDL_MOUSEMOTION;
            e.motion.windowID = window;
            e.motion.xrel = input.dx / 2;
            e.motion.yrel = input.dy / 2;
            SDL_PushEvent(&e);
        }
        for (const auto& [button, down] : input.buttons) {
            SDL_Event e{};
            e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.windowID = window;
            e.button.button = button;
            SDL_PushEvent(&e);
        }
        platform::window::PumpMessages();
    }

    testing_support::EngineFixture engine;
};

}  // namespace mouse_test
