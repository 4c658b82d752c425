// The input device: the key table, the per-frame snapshot of keys and buttons,
// the mouse position within the window and its margins, the re-acquire rule
// and the failures of Init.
#include "devices/dinput_device.h"
#include "devices/fake_graphic_device.h"
#include "platform/clock/clock.h"
#include "platform/input/input.h"
#include "platform/window/window.h"
#include "support/engine_fixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace platform::input;
using testing_support::EngineFixture;
using testing_support::FakeGraphicDevice;

constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 600;

// A game object on the manual clock with a fake graphics device of 800 x 600
// and an input device opened on it.
class InputDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::window::PumpMessages();  // nothing left over from other tests
        ClearSimulations();
        platform::window::ClearRecordedMessageBoxes();
        graphics = new FakeGraphicDevice(kWidth, kHeight);
        engine.Game().graphicDevice = graphics;  // the fixture's shutdown deletes it
        ASSERT_TRUE(device.Init());
    }
    void TearDown() override { ClearSimulations(); }

    platform::window::Window& GameWindow() { return *graphics->GetHWND(); }

    EngineFixture engine;
    FakeGraphicDevice* graphics = nullptr;
    DInputDevice device;
};

// ---- The key table ----

TEST(KeyCodeToScanCode, MouseCodesAndCodesOutOfRangeNameNoKey) {
    for (int32_t code : {15, 16, 17, 95, 255, 10000, -1, INT32_MIN, INT32_MAX})
        EXPECT_EQ(KeyCodeToScanCode(code), kNoScanCode) << code;
    EXPECT_EQ(KeyCodeToScanCode(50), 0x1Cu);  // Return, which ends a halted game
    EXPECT_EQ(KeyCodeToScanCode(70), 0xD2u);  // Insert, which toggles the console
}

// Every engine key code, by the key it names: pressing that key on the
// keyboard (an SDL event through the message pump) makes exactly that code
// down. This checks the engine's table and the platform's scancode table
// against each other.
TEST_F(InputDeviceTest, EveryKeyCodeAnswersToItsKey) {
    struct Key {
        int32_t code;
        SDL_Scancode key;
    };
    const Key keys[] = {
        {0, SDL_SCANCODE_UP},          {1, SDL_SCANCODE_DOWN},         {2, SDL_SCANCODE_LEFT},
        {3, SDL_SCANCODE_RIGHT},       {4, SDL_SCANCODE_0},            {5, SDL_SCANCODE_1},
        {6, SDL_SCANCODE_2},           {7, SDL_SCANCODE_3},            {8, SDL_SCANCODE_4},
        {9, SDL_SCANCODE_5},           {10, SDL_SCANCODE_6},           {11, SDL_SCANCODE_7},
        {12, SDL_SCANCODE_8},          {13, SDL_SCANCODE_9},           {14, SDL_SCANCODE_ESCAPE},
        {18, SDL_SCANCODE_Q},          {19, SDL_SCANCODE_W},           {20, SDL_SCANCODE_E},
        {21, SDL_SCANCODE_R},          {22, SDL_SCANCODE_T},           {23, SDL_SCANCODE_Y},
        {24, SDL_SCANCODE_U},          {25, SDL_SCANCODE_I},           {26, SDL_SCANCODE_O},
        {27, SDL_SCANCODE_P},          {28, SDL_SCANCODE_LEFTBRACKET}, {29, SDL_SCANCODE_RIGHTBRACKET},
        {30, SDL_SCANCODE_A},          {31, SDL_SCANCODE_S},           {32, SDL_SCANCODE_D},
        {33, SDL_SCANCODE_F},          {34, SDL_SCANCODE_G},           {35, SDL_SCANCODE_H},
        {36, SDL_SCANCODE_J},          {37, SDL_SCANCODE_K},           {38, SDL_SCANCODE_L},
        {39, SDL_SCANCODE_SEMICOLON},  {40, SDL_SCANCODE_APOSTROPHE},  {41, SDL_SCANCODE_Z},
        {42, SDL_SCANCODE_X},          {43, SDL_SCANCODE_C},           {44, SDL_SCANCODE_V},
        {45, SDL_SCANCODE_B},          {46, SDL_SCANCODE_N},           {47, SDL_SCANCODE_M},
        {48, SDL_SCANCODE_COMMA},      {49, SDL_SCANCODE_PERIOD},      {50, SDL_SCANCODE_RETURN},
        {51, SDL_SCANCODE_F1},         {52, SDL_SCANCODE_F2},          {53, SDL_SCANCODE_F3},
        {54, SDL_SCANCODE_F4},         {55, SDL_SCANCODE_F5},          {56, SDL_SCANCODE_F6},
        {57, SDL_SCANCODE_F7},         {58, SDL_SCANCODE_F8},          {59, SDL_SCANCODE_F9},
        {60, SDL_SCANCODE_F10},        {61, SDL_SCANCODE_F11},         {62, SDL_SCANCODE_F12},
        {63, SDL_SCANCODE_SPACE},      {64, SDL_SCANCODE_MINUS},       {65, SDL_SCANCODE_EQUALS},
        {66, SDL_SCANCODE_LALT},       {67, SDL_SCANCODE_LCTRL},       {68, SDL_SCANCODE_LSHIFT},
        {69, SDL_SCANCODE_TAB},        {70, SDL_SCANCODE_INSERT},      {71, SDL_SCANCODE_DELETE},
        {72, SDL_SCANCODE_HOME},       {73, SDL_SCANCODE_END},         {74, SDL_SCANCODE_PAGEUP},
        {75, SDL_SCANCODE_PAGEDOWN},   {76, SDL_SCANCODE_KP_0},        {77, SDL_SCANCODE_KP_1},
        {78, SDL_SCANCODE_KP_2},       {79, SDL_SCANCODE_KP_3},        {80, SDL_SCANCODE_KP_4},
        {81, SDL_SCANCODE_KP_5},       {82, SDL_SCANCODE_KP_6},        {83, SDL_SCANCODE_KP_7},
        {84, SDL_SCANCODE_KP_8},       {85, SDL_SCANCODE_KP_9},        {86, SDL_SCANCODE_KP_ENTER},
        {87, SDL_SCANCODE_KP_MINUS},   {88, SDL_SCANCODE_KP_PLUS},     {89, SDL_SCANCODE_KP_DIVIDE},
        {90, SDL_SCANCODE_KP_MULTIPLY}, {91, SDL_SCANCODE_KP_PERIOD},  {92, SDL_SCANCODE_BACKSPACE},
        {93, SDL_SCANCODE_SLASH},      {94, SDL_SCANCODE_GRAVE},
    };
    ASSERT_EQ(std::size(keys), 92u);  // codes 0 to 94 without the three mouse codes

    auto push = [&](SDL_Scancode key, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = GameWindow().Id();
        e.key.keysym.scancode = key;
        SDL_PushEvent(&e);
        platform::window::PumpMessages();
        device.Update();
    };
    for (const Key& k : keys) {
        push(k.key, true);
        std::vector<int32_t> down;
        for (int32_t code = 0; code <= 94; ++code)
            if (device.IsDown(code)) down.push_back(code);
        EXPECT_EQ(down, std::vector<int32_t>{k.code}) << SDL_GetScancodeName(k.key);
        EXPECT_EQ(device.HitCount(k.code), 1) << SDL_GetScancodeName(k.key);
        push(k.key, false);
    }
}

// ---- Keys and buttons in the snapshot ----

struct Press {
    bool pressed;
};
constexpr Press kDownEvent{true};
constexpr Press kUpEvent{false};

struct HitCase {
    const char* what;
    std::vector<Press> earlierFrame;  // events of the frame before
    std::vector<Press> thisFrame;
    bool down;
    int32_t hits;         // HitCount of a key
    int32_t buttonHits;   // MouseHitCount of a button given the same events
};

const HitCase kHitCases[] = {
    {"pressed and held", {}, {kDownEvent}, true, 1, 1},
    {"pressed and released in the frame", {}, {kDownEvent, kUpEvent}, false, 0, 1},
    {"held from an earlier frame", {kDownEvent}, {}, true, 0, 0},
    {"released and pressed again", {kDownEvent}, {kUpEvent, kDownEvent}, true, 2, 1},
    // A key counts events, not presses, while a button counts presses only.
    {"pressed, released and pressed", {}, {kDownEvent, kUpEvent, kDownEvent}, true, 3, 2},
    {"released in the frame", {kDownEvent}, {kUpEvent}, false, 0, 0},
};

TEST_F(InputDeviceTest, KeyHitsAndDownFlags) {
    constexpr uint8_t kScanA = 0x1E;
    constexpr int32_t kCodeA = 30;
    for (const HitCase& c : kHitCases) {
        InjectKey(kScanA, false);
        device.Update();  // a clean start: nothing down, nothing counted
        for (Press p : c.earlierFrame) InjectKey(kScanA, p.pressed);
        device.Update();
        for (Press p : c.thisFrame) InjectKey(kScanA, p.pressed);
        device.Update();
        EXPECT_EQ(device.IsDown(kCodeA), c.down) << c.what;
        EXPECT_EQ(device.HitCount(kCodeA), c.hits) << c.what;
        // The mouse queries know no keys.
        EXPECT_FALSE(device.IsMouseDown(kCodeA)) << c.what;
        EXPECT_EQ(device.MouseHitCount(kCodeA), 0) << c.what;
    }
}

TEST_F(InputDeviceTest, MouseButtonHitsAndDownFlags) {
    struct Button {
        int button;
        int32_t code;
    };
    // Buttons 0 left, 1 right, 2 middle; the codes are left 15, middle 16, right 17.
    const Button buttons[] = {{0, 15}, {1, 17}, {2, 16}};
    for (const Button& b : buttons) {
        for (const HitCase& c : kHitCases) {
            InjectMouseButton(b.button, false);
            device.Update();
            for (Press p : c.earlierFrame) InjectMouseButton(b.button, p.pressed);
            device.Update();
            for (Press p : c.thisFrame) InjectMouseButton(b.button, p.pressed);
            device.Update();
            const std::string what = std::string(c.what) + ", code " + std::to_string(b.code);
            EXPECT_EQ(device.IsMouseDown(b.code), c.down) << what;
            EXPECT_EQ(device.MouseHitCount(b.code), c.buttonHits) << what;
            // The key queries answer for the buttons with the same values.
            EXPECT_EQ(device.IsDown(b.code), c.down) << what;
            EXPECT_EQ(device.HitCount(b.code), c.buttonHits) << what;
            for (const Button& other : buttons) {
                if (other.code == b.code) continue;
                EXPECT_FALSE(device.IsMouseDown(other.code)) << what;
            }
        }
    }
    // Button 3 has no engine code.
    InjectMouseButton(3, true);
    device.Update();
    for (int32_t code : {3, 14, 18, -1}) {
        EXPECT_FALSE(device.IsMouseDown(code)) << code;
        EXPECT_EQ(device.MouseHitCount(code), 0) << code;
    }
}

// ---- The mouse position ----

TEST_F(InputDeviceTest, MouseMovesByTwiceTheMotionAndReportsTheLastSpeed) {
    InjectMouseMotion(3, 0);
    InjectMouseMotion(4, -0);
    InjectMouseMotion(0, 10);
    InjectMouseMotion(0, -2);
    device.Update();
    int32_t x = 0, y = 0, speedX = 0, speedY = 0;
    device.GetMouseXY(x, y);
    device.GetMouseSpeed(speedX, speedY);
    EXPECT_EQ(x, 14);
    EXPECT_EQ(speedX, 8);
    EXPECT_EQ(y, 16);
    EXPECT_EQ(speedY, -4);

    device.Update();  // a frame without movement
    device.GetMouseXY(x, y);
    device.GetMouseSpeed(speedX, speedY);
    EXPECT_EQ(x, 14);
    EXPECT_EQ(y, 16);
    EXPECT_EQ(speedX, 0);
    EXPECT_EQ(speedY, 0);
}

// Each step is one frame: margins set, one X event, the position after it.
struct EdgeStep {
    int32_t margin;
    int32_t dx;
    int32_t x;
};

struct EdgeCase {
    const char* what;
    std::vector<EdgeStep> steps;
};

TEST_F(InputDeviceTest, MouseStaysWithinTheWindowWidenedByTheMargins) {
    const EdgeCase cases[] = {
        {"800 is outside", {{0, 399, 798}, {0, 1, 798}, {0, -1, 796}, {0, 1, 798}}},
        {"a move past the edge is dropped, not shortened", {{0, 390, 780}, {0, 20, 780}}},
        {"the left edge", {{0, -1, 0}, {16, -8, -16}, {16, -1, -16}, {16, 1, -14}}},
        {"a negative margin keeps it inside", {{-16, 7, 0}, {-16, 8, 16}, {-16, 383, 782},
                                               {-16, 1, 782}, {-16, -383, 16}, {-16, -1, 16}}},
        {"a shrunken margin lowers it at the next X event",
         {{50, 420, 840}, {0, 0, 840}, {0, -1, 800}, {0, -1, 798}}},
    };
    for (const EdgeCase& c : cases) {
        DInputDevice fresh;  // starts at (0, 0)
        ASSERT_TRUE(fresh.Init()) << c.what;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const EdgeStep& s = c.steps[i];
            fresh.SetMouseMargins(s.margin, s.margin);
            InjectMouseMotion(s.dx, 0);  // a step of 0 sends no event
            fresh.Update();
            int32_t x = 0, y = 0;
            fresh.GetMouseXY(x, y);
            EXPECT_EQ(x, s.x) << c.what << ", step " << i;
        }
    }

    // The height bounds y as the width bounds x.
    DInputDevice fresh;
    ASSERT_TRUE(fresh.Init());
    InjectMouseMotion(299, 299);
    InjectMouseMotion(1, 1);
    fresh.Update();
    int32_t x = 0, y = 0;
    fresh.GetMouseXY(x, y);
    EXPECT_EQ(x, 600);
    EXPECT_EQ(y, 598);
}

TEST_F(InputDeviceTest, ExtremeMarginsAndMovesDoNotOverflow) {
    device.SetMouseMargins(INT32_MAX, INT32_MIN);
    InjectMouseMotion(INT32_MAX, INT32_MIN);
    InjectMouseMotion(-5, 5);
    device.Update();  // the sanitizers watch the arithmetic
    int32_t x = 0, y = 0;
    device.GetMouseXY(x, y);
    EXPECT_EQ(x, -12);  // 2 x INT32_MAX wraps to -2, then -10 more
    // The range of y is empty: no move is taken, and y is lowered to its top.
    EXPECT_EQ(y, INT32_MIN + kHeight);
}

// ---- Lost devices and the re-acquire rule ----

struct LossCase {
    const char* what;
    DeviceKind kind;
    Result acquireAnswer;
    int acquireCount;
    bool buttonDown, keyDown, moved, gaveUp;
};

TEST_F(InputDeviceTest, ReacquireRecoversOrEndsTheUpdate) {
    const LossCase cases[] = {
        {"mouse lost for good", DeviceKind::Mouse, Result::InputLost, -1, false, false, false, true},
        {"mouse not acquired", DeviceKind::Mouse, Result::NotAcquired, 1, false, false, false, false},
        {"keyboard lost for a few tries", DeviceKind::Keyboard, Result::InputLost, 3, true, true, true,
         false},
        {"keyboard behind another application", DeviceKind::Keyboard, Result::OtherAppHasPriority, 1,
         true, false, false, false},
        {"keyboard lost for good", DeviceKind::Keyboard, Result::InputLost, -1, true, false, false,
         true},
    };
    constexpr uint8_t kScanA = 0x1E;
    for (const LossCase& c : cases) {
        ClearSimulations();
        DInputDevice fresh;
        ASSERT_TRUE(fresh.Init()) << c.what;
        InjectKey(kScanA, true);
        InjectMouseButton(0, true);
        InjectMouseMotion(5, 0);
        SimulateLoss(c.kind, c.acquireAnswer, c.acquireCount);
        engine.Clock().SetStepPerRead(1);  // the busy wait sees time pass
        const uint32_t before = engine.Clock().Value();
        fresh.Update();
        const uint32_t waited = engine.Clock().Value() - before;
        engine.Clock().SetStepPerRead(0);

        EXPECT_EQ(fresh.IsMouseDown(15), c.buttonDown) << c.what;
        EXPECT_EQ(fresh.IsDown(30), c.keyDown) << c.what;
        EXPECT_EQ(fresh.HitCount(30), 0) << c.what;  // a lost keyboard's events are gone
        int32_t x = 0, y = 0;
        fresh.GetMouseXY(x, y);
        EXPECT_EQ(x, c.moved ? 10 : 0) << c.what;
        if (c.gaveUp) {
            EXPECT_GT(waited, 5000u) << c.what;
            EXPECT_LT(waited, 5010u) << c.what;
        } else {
            EXPECT_LT(waited, 10u) << c.what;
        }
    }
}

TEST_F(InputDeviceTest, NoInputWhileTheGameWindowHasNoFocus) {
    InjectKey(0x1E, true);
    GameWindow().SetFocus(false);
    device.Update();
    EXPECT_FALSE(device.IsDown(30));
    device.Update();
    EXPECT_FALSE(device.IsDown(30));

    GameWindow().SetFocus(true);
    device.Update();
    EXPECT_TRUE(device.IsDown(30));
    InjectMouseMotion(2, 0);
    device.Update();
    int32_t x = 0, y = 0;
    device.GetMouseXY(x, y);
    EXPECT_EQ(x, 4);
}

// The game window can go before the input device: the engine releases its
// devices in turn, and a graphics device opened again (or failing to) drops its
// window while the input device is still bound to it. Until the input device is
// opened on a new window it reads nothing; nothing touches the old window.
TEST_F(InputDeviceTest, TheGameWindowMayGoFirst) {
    InjectKey(0x1E, true);
    device.Update();
    ASSERT_TRUE(device.IsDown(30));
    const uint32_t oldWindow = GameWindow().Id();

    graphics->Shutdown();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = oldWindow;
    e.key.keysym.scancode = SDL_SCANCODE_B;
    SDL_PushEvent(&e);
    platform::window::PumpMessages();
    const uint32_t before = engine.Clock().Value();
    device.Update();
    EXPECT_EQ(engine.Clock().Value(), before);  // no wait for a focus that cannot come
    EXPECT_FALSE(device.IsDown(30));
    EXPECT_FALSE(device.IsDown(45));

    // Opened again on the graphics device's next window, it reads as before.
    delete engine.Game().graphicDevice;
    graphics = new FakeGraphicDevice(kWidth, kHeight);
    engine.Game().graphicDevice = graphics;
    ASSERT_TRUE(device.Init());
    InjectKey(0x30, true);
    device.Update();
    EXPECT_TRUE(device.IsDown(45));
    device.Release();
}

// ---- Init ----

struct InitFailure {
    const char* what;
    void (*arrange)(CGame&);
    std::vector<platform::window::RecordedMessageBox> boxes;
};

TEST(InputDeviceInit, FailuresReportAndReleaseEverything) {
    using platform::window::MessageBoxIcon;
    const InitFailure cases[] = {
        {"no input service", [](CGame&) { SimulateOpenFailure(true); }, {}},
        {"no keyboard", [](CGame&) { SimulateCreateFailure(DeviceKind::Keyboard, true); },
         {{"Error", "Can't retrieve a pointer to an IDirectInputDevice8 interface for keyboard ",
           MessageBoxIcon::Error}}},
        {"no mouse", [](CGame&) { SimulateCreateFailure(DeviceKind::Mouse, true); },
         {{"Error", "Can't retrieve a pointer to an IDirectInputDevice8 interface for mouse",
           MessageBoxIcon::Error}}},
        {"keyboard refused", [](CGame&) { SimulateLoss(DeviceKind::Keyboard, Result::NotAcquired, 1); },
         {{"Error", "Can't get access to the keyboard device", MessageBoxIcon::Error}}},
        {"mouse refused", [](CGame&) { SimulateLoss(DeviceKind::Mouse, Result::InputLost, 1); },
         {{"Vantor", "Can't get access to the mouse device", MessageBoxIcon::Error}}},
        {"no graphics device", [](CGame& game) {
             delete game.graphicDevice;
             game.graphicDevice = nullptr;
         }, {}},
        {"graphics device not opened", [](CGame& game) {
             delete game.graphicDevice;
             game.graphicDevice = new FakeGraphicDevice(kWidth, kHeight, /*withWindow=*/false);
         }, {}},
    };
    for (const InitFailure& c : cases) {
        EngineFixture engine;
        ClearSimulations();
        platform::window::ClearRecordedMessageBoxes();
        engine.Game().graphicDevice = new FakeGraphicDevice(kWidth, kHeight);
        c.arrange(engine.Game());
        DInputDevice device;
        EXPECT_FALSE(device.Init()) << c.what;
        const auto& boxes = platform::window::RecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), c.boxes.size()) << c.what;
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].caption, c.boxes[i].caption) << c.what;
            EXPECT_EQ(boxes[i].text, c.boxes[i].text) << c.what;
        }

        // Released: the device reads nothing and still answers every query.
        InjectKey(0x1E, true);
        InjectMouseMotion(3, 3);
        device.Update();
        EXPECT_FALSE(device.IsDown(30)) << c.what;
        int32_t x = -1, y = -1;
        device.GetMouseXY(x, y);
        EXPECT_EQ(x, 0) << c.what;

        // Nothing half-open stays behind: once the cause is gone it opens.
        ClearSimulations();
        if (!engine.Game().graphicDevice || !engine.Game().graphicDevice->GetHWND()) {
            delete engine.Game().graphicDevice;
            engine.Game().graphicDevice = new FakeGraphicDevice(kWidth, kHeight);
        }
        EXPECT_TRUE(device.Init()) << c.what;
    }
    ClearSimulations();
}

TEST(InputDeviceInit, WaitsWhileAnotherApplicationHasPriority) {
    for (DeviceKind kind : {DeviceKind::Keyboard, DeviceKind::Mouse}) {
        EngineFixture engine;
        platform::window::ClearRecordedMessageBoxes();
        engine.Game().graphicDevice = new FakeGraphicDevice(kWidth, kHeight);
        // The first acquire and two more answer that another application has priority.
        SimulateLoss(kind, Result::OtherAppHasPriority, 3);
        const uint32_t before = engine.Clock().Value();
        DInputDevice device;
        EXPECT_TRUE(device.Init());
        EXPECT_EQ(engine.Clock().Value() - before, 1500u);  // three waits of 500 ms
        EXPECT_TRUE(platform::window::RecordedMessageBoxes().empty());
        InjectKey(0x1E, true);
        device.Update();
        EXPECT_TRUE(device.IsDown(30));
        ClearSimulations();
    }
}

TEST(InputDeviceInit, AnUnopenedDeviceReadsNothing) {
    EngineFixture engine;
    DInputDevice device;
    InjectKey(0x1C, true);
    device.Update();
    device.Release();
    EXPECT_FALSE(device.IsDown(50));
    EXPECT_EQ(device.HitCount(50), 0);
    int32_t x = -1, y = -1;
    device.GetMouseSpeed(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

}  // namespace
