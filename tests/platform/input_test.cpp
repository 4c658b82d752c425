// The input service: SDL events through the pump, the state and the buffer of
// each device, acquisition and focus, and the scripted failures tests rely on.
#include "platform/input/input.h"
#include "platform/window/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

using namespace platform::input;
namespace window = platform::window;

// Each test starts with an empty SDL queue and no simulation in force.
class InputService : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window::InitVideo());
        window::PumpMessages();
        ClearSimulations();
    }
    void TearDown() override { ClearSimulations(); }

    static std::vector<Event> ReadAll(Device& device) {
        std::vector<Event> events(64);
        size_t count = 0;
        EXPECT_EQ(device.GetDeviceData(events, count), Result::Ok);
        events.resize(count);
        return events;
    }

    static void PushKey(uint32_t windowId, SDL_Scancode code, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = windowId;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.scancode = code;
        SDL_PushEvent(&e);
    }

    static void PushButton(uint32_t windowId, uint8_t button, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = windowId;
        e.button.button = button;
        SDL_PushEvent(&e);
    }

    static void PushMotion(uint32_t windowId, int dx, int dy) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = windowId;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        SDL_PushEvent(&e);
    }

    static void PushFocus(uint32_t windowId, bool gained) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = windowId;
        e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        SDL_PushEvent(&e);
    }
};

TEST_F(InputService, ScanCodesFollowTheSet1Layout) {
    struct Case {
        SDL_Scancode sdl;
        uint8_t set1;
    };
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, 0x01},   {SDL_SCANCODE_0, 0x0B},       {SDL_SCANCODE_A, 0x1E},
        {SDL_SCANCODE_Z, 0x2C},        {SDL_SCANCODE_RETURN, 0x1C},  {SDL_SCANCODE_F11, 0x57},
        {SDL_SCANCODE_KP_0, 0x52},     {SDL_SCANCODE_LSHIFT, 0x2A},  {SDL_SCANCODE_GRAVE, 0x29},
        // Extended keys carry 0x80.
        {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_RCTRL, 0x9D},   {SDL_SCANCODE_KP_DIVIDE, 0xB5},
        {SDL_SCANCODE_UP, 0xC8},       {SDL_SCANCODE_INSERT, 0xD2},  {SDL_SCANCODE_DELETE, 0xD3},
        // No set-1 code.
        {SDL_SCANCODE_UNKNOWN, 0},     {SDL_SCANCODE_AC_BACK, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ScanCodeFromSdl(c.sdl), c.set1) << c.sdl;
    EXPECT_EQ(ScanCodeFromSdl(-1), 0);
    EXPECT_EQ(ScanCodeFromSdl(SDL_NUM_SCANCODES), 0);
}

TEST_F(InputService, PumpedEventsReachTheDevicesOfTheirWindow) {
    auto input = Input::Open();
    auto second = Input::Open();  // two open services still deliver each event once
    ASSERT_TRUE(input && second);
    auto w = window::Window::Create({"input", 320, 200, false});
    ASSERT_TRUE(w);
    auto keyboard = input->CreateKeyboard();
    auto mouse = input->CreateMouse();
    for (Device* d : {static_cast<Device*>(keyboard.get()), static_cast<Device*>(mouse.get())}) {
        ASSERT_TRUE(d->SetCooperativeLevel(w.get(), {true, true}));
        ASSERT_TRUE(d->SetBufferSize(16));
        ASSERT_EQ(d->Acquire(), Result::Ok);
    }

    PushKey(w->Id(), SDL_SCANCODE_A, true);
    PushKey(w->Id(), SDL_SCANCODE_A, true, /*repeat=*/true);  // auto-repeat is no event
    PushKey(w->Id(), SDL_SCANCODE_INSERT, true);
    PushKey(w->Id(), SDL_SCANCODE_A, false);
    PushMotion(w->Id(), 3, -2);
    PushMotion(w->Id(), 0, 5);
    PushMotion(w->Id() + 1000, 7, 7);  // another window
    PushMotion(0, 9, 9);               // no window
    PushButton(w->Id(), SDL_BUTTON_LEFT, true);
    PushButton(w->Id(), SDL_BUTTON_RIGHT, true);
    PushButton(w->Id(), SDL_BUTTON_MIDDLE, true);
    PushButton(w->Id(), SDL_BUTTON_X1, true);
    PushButton(w->Id(), SDL_BUTTON_X2, true);  // not one of the four buttons
    PushButton(w->Id(), SDL_BUTTON_RIGHT, false);
    window::PumpMessages();

    EXPECT_EQ(ReadAll(*keyboard),
              (std::vector<Event>{{0x1E, kPressBit}, {0xD2, kPressBit}, {0x1E, 0}}));
    EXPECT_EQ(ReadAll(*mouse), (std::vector<Event>{
                                   {kMouseAxisX, 3},
                                   {kMouseAxisY, static_cast<uint32_t>(-2)},
                                   {kMouseAxisY, 5},
                                   {kMouseButton0 + 0, kPressBit},
                                   {kMouseButton0 + 1, kPressBit},
                                   {kMouseButton0 + 2, kPressBit},
                                   {kMouseButton0 + 3, kPressBit},
                                   {kMouseButton0 + 1, 0},
                               }));

    KeyboardState keys{};
    ASSERT_EQ(keyboard->GetDeviceState(keys), Result::Ok);
    EXPECT_EQ(keys[0x1E], 0);
    EXPECT_EQ(keys[0xD2], kDown);
    MouseState buttons{};
    ASSERT_EQ(mouse->GetDeviceState(buttons), Result::Ok);
    EXPECT_EQ(buttons.buttons, (std::array<uint8_t, 4>{kDown, 0, kDown, kDown}));

    // Without the service the pump feeds no device.
    input.reset();
    second.reset();
    PushKey(w->Id(), SDL_SCANCODE_B, true);
    window::PumpMessages();
    EXPECT_TRUE(ReadAll(*keyboard).empty());
}

TEST_F(InputService, TheBufferKeepsTheOldestEventsWhileAcquired) {
    Keyboard keyboard;
    ASSERT_TRUE(keyboard.SetBufferSize(3));
    InjectKey(0x10, true);  // not acquired: the state follows, the buffer does not
    KeyboardState keys{};
    EXPECT_EQ(keyboard.GetDeviceState(keys), Result::NotAcquired);
    ASSERT_EQ(keyboard.Acquire(), Result::Ok);
    EXPECT_FALSE(keyboard.SetBufferSize(8));  // not while acquired
    ASSERT_EQ(keyboard.GetDeviceState(keys), Result::Ok);
    EXPECT_EQ(keys[0x10], kDown);
    EXPECT_TRUE(ReadAll(keyboard).empty());

    for (uint8_t code : {0x11, 0x12, 0x13, 0x14}) InjectKey(code, true);
    std::vector<Event> two(2);
    size_t count = 0;
    ASSERT_EQ(keyboard.GetDeviceData(two, count), Result::Ok);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(two[0].id, 0x11u);
    EXPECT_EQ(two[1].id, 0x12u);
    // 0x14 found the buffer full; 0x15 finds room again.
    InjectKey(0x15, false);
    EXPECT_EQ(ReadAll(keyboard), (std::vector<Event>{{0x13, kPressBit}, {0x15, 0}}));

    // Unacquiring empties the buffer; a device with no buffer size keeps nothing.
    InjectKey(0x16, true);
    keyboard.Unacquire();
    ASSERT_EQ(keyboard.Acquire(), Result::Ok);
    EXPECT_TRUE(ReadAll(keyboard).empty());
    Mouse unbuffered;
    ASSERT_EQ(unbuffered.Acquire(), Result::Ok);
    InjectMouseMotion(4, 4);
    EXPECT_TRUE(ReadAll(unbuffered).empty());
}

// The ring the buffer is kept in wraps and grows while it holds events; the
// order and the drops must stay those of a plain queue of the buffer's size.
TEST_F(InputService, TheBufferKeepsItsOrderAsItWrapsAndGrows) {
    constexpr size_t kSize = 40;
    Keyboard keyboard;
    ASSERT_TRUE(keyboard.SetBufferSize(kSize));
    ASSERT_EQ(keyboard.Acquire(), Result::Ok);
    std::vector<Event> expected;  // what a plain queue would hold
    uint8_t next = 1;
    auto push = [&](int n) {
        for (int i = 0; i < n; ++i, ++next) {
            InjectKey(next, true);
            if (expected.size() < kSize) expected.push_back({next, kPressBit});
        }
    };
    auto read = [&](size_t n) {
        std::vector<Event> got(n);
        size_t count = 0;
        ASSERT_EQ(keyboard.GetDeviceData(got, count), Result::Ok);
        const size_t want = std::min(n, expected.size());
        ASSERT_EQ(count, want);
        got.resize(count);
        EXPECT_EQ(got, std::vector<Event>(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(want)));
        expected.erase(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(want));
    };
    // Reads from the front leave the oldest event in the middle of the ring, so
    // the ring wraps, and then grows, around it; at the buffer's size it drops.
    const struct {
        int pushes;
        size_t reads;
    } steps[] = {{10, 4}, {12, 0}, {9, 5}, {30, 7}, {3, 64}, {50, 39}, {1, 64}};
    for (const auto& step : steps) {
        push(step.pushes);
        read(step.reads);
    }
    EXPECT_TRUE(ReadAll(keyboard).empty());
}

TEST_F(InputService, ForegroundDevicesFollowTheFocusOfTheirWindow) {
    auto w = window::Window::Create({"focus", 320, 200, false});
    ASSERT_TRUE(w);
    Mouse mouse;
    EXPECT_FALSE(mouse.SetCooperativeLevel(nullptr, {true, true}));
    ASSERT_TRUE(mouse.SetCooperativeLevel(w.get(), {true, true}));
    ASSERT_TRUE(mouse.SetBufferSize(8));
    ASSERT_EQ(mouse.Acquire(), Result::Ok);
    InjectMouseButton(0, true);

    // The window loses the focus: the device is lost, and stays unavailable while
    // the window is in the background.
    w->SetFocus(false);
    MouseState state{};
    EXPECT_EQ(mouse.GetDeviceState(state), Result::InputLost);
    std::vector<Event> events(8);
    size_t count = 0;
    EXPECT_EQ(mouse.GetDeviceData(events, count), Result::InputLost);
    EXPECT_EQ(mouse.Acquire(), Result::OtherAppHasPriority);
    EXPECT_EQ(mouse.GetDeviceState(state), Result::InputLost);  // until acquired again

    // A focus change still waiting for the pump already counts.
    PushFocus(w->Id(), true);
    EXPECT_EQ(mouse.Acquire(), Result::Ok);
    EXPECT_TRUE(ReadAll(mouse).empty());  // the buffer went with the focus
    ASSERT_EQ(mouse.GetDeviceState(state), Result::Ok);
    EXPECT_EQ(state.buttons[0], kDown);
    window::PumpMessages();
    EXPECT_TRUE(w->HasFocus());

    // A background device ignores the focus.
    Keyboard keyboard;
    ASSERT_TRUE(keyboard.SetCooperativeLevel(w.get(), {false, false}));
    w->SetFocus(false);
    EXPECT_EQ(keyboard.Acquire(), Result::Ok);
    KeyboardState keys{};
    EXPECT_EQ(keyboard.GetDeviceState(keys), Result::Ok);
}

// Devices keep their window's id, not the window: the window may go first
// (shutdown order, a graphics device opened again or failing to open), and the
// events that still name it are harmless. ASan watches the window's memory.
TEST_F(InputService, DevicesOutliveTheirWindow) {
    auto input = Input::Open();
    ASSERT_TRUE(input);
    auto w = window::Window::Create({"gone", 320, 200, false});
    ASSERT_TRUE(w);
    const uint32_t id = w->Id();
    auto keyboard = input->CreateKeyboard();
    auto mouse = input->CreateMouse();
    Keyboard background;
    ASSERT_TRUE(keyboard->SetCooperativeLevel(w.get(), {true, true}));
    ASSERT_TRUE(mouse->SetCooperativeLevel(w.get(), {true, true}));
    ASSERT_TRUE(background.SetCooperativeLevel(w.get(), {false, false}));
    for (Device* d : {static_cast<Device*>(keyboard.get()), static_cast<Device*>(mouse.get()),
                      static_cast<Device*>(&background)}) {
        ASSERT_TRUE(d->SetBufferSize(8));
        ASSERT_EQ(d->Acquire(), Result::Ok);
    }

    w.reset();
    PushKey(id, SDL_SCANCODE_A, true);
    PushMotion(id, 2, 0);
    PushButton(id, SDL_BUTTON_LEFT, true);
    PushFocus(id, false);
    window::PumpMessages();
    // A focus gain of the gone window, still queued, gives it no focus.
    PushFocus(id, true);

    // The foreground devices have no window to have the focus of.
    KeyboardState keys{};
    EXPECT_EQ(keyboard->GetDeviceState(keys), Result::InputLost);
    EXPECT_EQ(keyboard->Acquire(), Result::OtherAppHasPriority);
    std::vector<Event> events(8);
    size_t count = 0;
    EXPECT_EQ(mouse->GetDeviceData(events, count), Result::InputLost);
    EXPECT_EQ(mouse->Acquire(), Result::OtherAppHasPriority);
    // A background device still takes the events that name its window.
    EXPECT_EQ(ReadAll(background), (std::vector<Event>{{0x1E, kPressBit}}));
    ASSERT_EQ(background.GetDeviceState(keys), Result::Ok);
    EXPECT_EQ(keys[0x1E], kDown);

    window::PumpMessages();
    keyboard.reset();
    mouse.reset();
}

TEST_F(InputService, ScriptedFailures) {
    SimulateOpenFailure(true);
    EXPECT_FALSE(Input::Open());
    SimulateOpenFailure(false);
    auto input = Input::Open();
    ASSERT_TRUE(input);
    SimulateCreateFailure(DeviceKind::Mouse, true);
    EXPECT_FALSE(input->CreateMouse());
    EXPECT_TRUE(input->CreateKeyboard());

    Keyboard keyboard;
    Mouse mouse;
    ASSERT_TRUE(keyboard.SetBufferSize(4));
    ASSERT_EQ(keyboard.Acquire(), Result::Ok);
    ASSERT_EQ(mouse.Acquire(), Result::Ok);
    InjectKey(0x20, true);
    SimulateLoss(DeviceKind::Keyboard, Result::InputLost, 2);
    KeyboardState keys{};
    EXPECT_EQ(keyboard.GetDeviceState(keys), Result::InputLost);
    MouseState buttons{};
    EXPECT_EQ(mouse.GetDeviceState(buttons), Result::Ok);  // only the kind named
    EXPECT_EQ(keyboard.Acquire(), Result::InputLost);
    EXPECT_EQ(keyboard.Acquire(), Result::InputLost);
    EXPECT_EQ(keyboard.Acquire(), Result::Ok);
    EXPECT_TRUE(ReadAll(keyboard).empty());
    ASSERT_EQ(keyboard.GetDeviceState(keys), Result::Ok);
    EXPECT_EQ(keys[0x20], kDown);

    // A negative count answers until the simulations are cleared; devices made
    // later are affected too.
    SimulateLoss(DeviceKind::Mouse, Result::NotAcquired, -1);
    Mouse later;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(later.Acquire(), Result::NotAcquired);
    ClearSimulations();
    EXPECT_EQ(later.Acquire(), Result::Ok);
}

}  // namespace
