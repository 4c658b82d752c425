// What the debug console puts on the screen, read back from the device: the
// opaque backing of the rows drawn, glyph quads that copy their texels one to
// one, the same picture as the device is opened and after a reset, the cursor
// blink on the manual clock, Insert in a running game, and the fatal-error
// report of a halted one.
#include "core/console.h"
#include "core/game.h"
#include "devices/dinput_device.h"
#include "devices/graphic_device.h"
#include "platform/gfx/device.h"
#include "platform/input/input.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using testing_support::EngineFixture;

namespace {

namespace gfx = platform::gfx;

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr int32_t kKeyInsert = 70;
constexpr int32_t kKeyReturn = 50;

// A game whose start script opened the devices at 320 x 240.
void StartGame(EngineFixture& engine, const std::string& more = "") {
    platform::input::ClearSimulations();
    ASSERT_TRUE(engine.Start("r = setGraphics(0, 320, 240, 0, 'Console') " + more));
    ASSERT_EQ(engine.Number("r"), 1);
    ASSERT_NE(engine.Game().console, nullptr);
}

// The back buffer as drawn (premultiplied A8R8G8B8), top row first.
std::vector<uint32_t> BackBuffer(CGame& game) {
    gfx::Ref<gfx::Surface> back = game.graphicDevice->GetD3DDevice()->GetBackBuffer();
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    for (int32_t y = 0; y < kHeight; ++y)
        std::memcpy(&pixels[static_cast<size_t>(y) * kWidth], back->TargetPixels() + y * back->TargetStride(),
                    kWidth * 4u);
    return pixels;
}

// One frame of the device with only the console drawn.
std::vector<uint32_t> DrawnConsole(CGame& game) {
    game.graphicDevice->BeginFrame();
    EXPECT_EQ(game.console->Draw(kWhite), gfx::Result::Ok);
    game.graphicDevice->EndFrame();
    return BackBuffer(game);
}

uint32_t At(const std::vector<uint32_t>& pixels, int32_t x, int32_t y) {
    return pixels[static_cast<size_t>(y) * kWidth + x];
}

// Whether any pixel of the rectangle is not opaque black.
bool Inked(const std::vector<uint32_t>& pixels, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x)
            if (At(pixels, x, y) != kOpaqueBlack) return true;
    return false;
}

// Whether the console cell (column, row) shows ink.
bool CellInked(const std::vector<uint32_t>& pixels, const CConsole& console, int32_t column, int32_t row) {
    const auto w = static_cast<int32_t>(console.CellWidth()), h = static_cast<int32_t>(console.CellHeight());
    return Inked(pixels, column * w, row * h, (column + 1) * w, (row + 1) * h);
}

uint16_t TexelAt(CConsole& console, int32_t x, int32_t y) {
    gfx::LockedRect lock;
    uint16_t t = 0;
    if (console.GlyphTexture()->LockRect(0, lock, nullptr, gfx::LockReadOnly) != gfx::Result::Ok) return 0;
    std::memcpy(&t, lock.bits + y * lock.pitch + x * 2, 2);
    console.GlyphTexture()->UnlockRect(0);
    return t;
}

// The log "M\n" lays out as "M", two empty rows, and the input row ">" and the
// cursor. The backing covers exactly those four rows of the whole width; the
// M's quad starts at minus the spacing, so each pixel of its cell shows the
// texel at the same offset from the glyph's pen position, white blended over
// black in the alpha of the texel.
TEST(ConsoleDraw, BacksTheRowsDrawnAndCopiesEachGlyphTexelToOnePixel) {
    EngineFixture engine;
    StartGame(engine);
    CConsole& console = *engine.Game().console;
    console.AppendText("M\n");
    const std::vector<uint32_t> pixels = DrawnConsole(engine.Game());

    const int32_t cellW = static_cast<int32_t>(console.CellWidth());
    const int32_t cellH = static_cast<int32_t>(console.CellHeight());
    const int32_t columns = kWidth / cellW;
    const int32_t backingBottom = 4 * cellH;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            const uint32_t p = At(pixels, x, y);
            if (x >= columns * cellW || y >= backingBottom) {
                ASSERT_EQ(p, 0u) << x << "," << y;  // the frame's clear colour
            } else {
                // Opaque greys only: glyphs are white, the backing black.
                ASSERT_EQ(p >> 24, 255u) << x << "," << y;
                ASSERT_TRUE((p & 0xFF) == ((p >> 8) & 0xFF) && (p & 0xFF) == ((p >> 16) & 0xFF)) << x << "," << y;
            }
        }
    EXPECT_FALSE(Inked(pixels, 0, cellH, kWidth, 3 * cellH));  // the two empty rows

    const CConsole::GlyphBox& m = console.Glyph('M');
    const auto side = static_cast<float>(console.TextureSide());
    const int32_t penX = static_cast<int32_t>(m[0] * side) + static_cast<int32_t>(console.Spacing());
    const int32_t penY = static_cast<int32_t>(m[1] * side);
    int32_t inked = 0;
    for (int32_t y = 0; y < cellH; ++y)
        for (int32_t x = 0; x < cellW; ++x) {
            const uint32_t grey = (TexelAt(console, penX + x, penY + y) >> 12) * 17;
            EXPECT_EQ(At(pixels, x, y), kOpaqueBlack | grey << 16 | grey << 8 | grey) << x << "," << y;
            inked += grey != 0;
        }
    EXPECT_GT(inked, 0);
}

// The console sets no stage states: after the engine opens the device stage 0
// selects the texture, after a reset it modulates texture and diffuse with
// linear filtering and the alpha test at 8. The picture is the same.
TEST(ConsoleDraw, ThePictureIsTheSameAsTheDeviceOpensAndAfterAReset) {
    EngineFixture engine;
    StartGame(engine);
    CGame& game = engine.Game();
    game.console->AppendText("Reset {x} = 1.5\n~!@#$%^&*()_+|<>?");
    game.console->AddChar('q');
    gfx::Device* device = game.graphicDevice->GetD3DDevice();
    ASSERT_EQ(device->GetTextureStageState(0, gfx::StageState::ColorOp),
              static_cast<uint32_t>(gfx::TextureOp::SelectArg1));
    device->SimulateDeviceLost();
    const std::vector<uint32_t> opened = DrawnConsole(game);  // presenting finds the device lost

    device->SimulateDeviceNotReset();
    const std::vector<uint32_t> reset = DrawnConsole(game);  // the frame begins with the reset
    ASSERT_EQ(device->ResetCount(), 1u);
    ASSERT_EQ(device->GetTextureStageState(0, gfx::StageState::ColorOp),
              static_cast<uint32_t>(gfx::TextureOp::Modulate));
    ASSERT_EQ(device->GetSamplerState(0, gfx::SamplerState::MagFilter), gfx::TextureFilter::Linear);
    EXPECT_TRUE(Inked(opened, 0, 0, kWidth, kHeight));
    EXPECT_EQ(At(opened, kWidth - 1, 0), kOpaqueBlack);
    EXPECT_EQ(opened, reset);
}

// The cursor after the typed space: it changes only when the clock has moved
// more than 500 ms since its last change, and only while the console is drawn.
TEST(ConsoleDraw, TheCursorBlinksEveryHalfSecondOfDrawing) {
    EngineFixture engine;
    StartGame(engine);
    CGame& game = engine.Game();
    game.console->AddChar(' ');  // row 2: ">", " ", the cursor
    const uint32_t start = 100000;
    engine.Clock().Set(start);
    struct Step {
        uint32_t at;
        bool shown;
    };
    // Built with the cursor shown and a last change at 0: the first draw changes it.
    const Step steps[] = {{start, false},       {start + 500, false}, {start + 501, true},
                          {start + 1001, true}, {start + 1002, false}, {start + 9000, true},
                          {start + 9400, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at - start);
        engine.Clock().Set(s.at);
        EXPECT_EQ(CellInked(DrawnConsole(game), *game.console, 2, 2), s.shown);
    }
}

// The demo's way: the start script enables the console, Insert shows it over
// the running game with the log drawn, and Insert hides it again.
TEST(ConsoleDraw, InsertShowsTheLogOverTheGameAndHidesItAgain) {
    EngineFixture engine;
    StartGame(engine, "activateConsole(1) print('hello log')");
    CGame& game = engine.Game();
    const uint8_t insert = static_cast<uint8_t>(KeyCodeToScanCode(kKeyInsert));
    std::vector<std::vector<uint32_t>> frames;
    engine.onFrame = [&](int frame) {
        if (frame > 0) frames.push_back(BackBuffer(game));  // what the frame before showed
        if (frame == 1 || frame == 4) platform::input::InjectKey(insert, true);
        if (frame == 2 || frame == 5) platform::input::InjectKey(insert, false);
    };
    EXPECT_EQ(engine.RunFrames(8), 8);
    ASSERT_EQ(frames.size(), 7u);
    // Frames 0 and 1: the game alone; 2 to 4: the console; 5 on: the game again.
    const bool shown[] = {false, false, true, true, true, false, false};
    const CConsole& console = *game.console;
    const std::string row0 = "hello log";
    for (size_t f = 0; f < frames.size(); ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(At(frames[f], 0, 0), shown[f] ? kOpaqueBlack : 0u);
        if (!shown[f]) continue;
        for (size_t c = 0; c < row0.size(); ++c)
            EXPECT_EQ(CellInked(frames[f], console, static_cast<int32_t>(c), 0), row0[c] != ' ') << c;
        EXPECT_FALSE(CellInked(frames[f], console, 0, 1));
        EXPECT_TRUE(CellInked(frames[f], console, 0, 3));  // the input row's ">"
    }
}

// A fatal error in a scenario forces the console visible with the report and
// the scenario call stack; it is drawn only when a script enabled the console,
// and Return ends the halted game.
TEST(ConsoleDraw, AFatalErrorShowsTheReportAndReturnEndsTheGame) {
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        EngineFixture engine;
        StartGame(engine, std::string(enabled ? "activateConsole(1) " : "") + R"(
            function inner() pause(0) playScn("child", 0, 1, "", nil) after = 1 end
            function outer() playScn("inner", 1, 1) end
            playScn("outer", 0, 1)
        )");
        CGame& game = engine.Game();
        const uint8_t ret = static_cast<uint8_t>(KeyCodeToScanCode(kKeyReturn));
        std::vector<uint32_t> halted;
        engine.onFrame = [&](int frame) {
            if (frame == 4) {
                halted = BackBuffer(game);
                platform::input::InjectKey(ret, true);
            }
        };
        EXPECT_EQ(engine.RunFrames(20), 5);  // Return ends the loop in the frame that read it
        EXPECT_TRUE(engine.EndedByGame());
        EXPECT_TRUE(game.halted);
        EXPECT_TRUE(game.consoleVisible);
        EXPECT_TRUE(engine.IsNil("after"));
        EXPECT_EQ(engine.ConsoleLog(),
                  "Parameter cannot be nil in playScn for <child> scenerio!\n"
                  "Call Stack:\ninner\nouter\n"
                  "\nPress ENTER to close application!\n");
        ASSERT_FALSE(halted.empty());
        if (enabled) {
            EXPECT_EQ(At(halted, 0, 0), kOpaqueBlack);
            EXPECT_TRUE(CellInked(halted, *game.console, 0, 0));  // the report's "P"
        } else {
            EXPECT_EQ(halted, std::vector<uint32_t>(halted.size(), 0u));  // an empty frame
        }
    }
}

}  // namespace
