#include "devices/dinput_device.h"

#include "core/game.h"
#include "devices/graphic_device.h"
#include "platform/clock/clock.h"
#include "platform/window/window.h"

#include <algorithm>
#include <span>

namespace {

using platform::input::Device;
using platform::input::Event;
using platform::input::Result;

// Events read from each buffer per frame; also the buffer size asked for at open.
constexpr uint32_t kEventBufferSize = 512;
// The re-acquire after a failed read gives up once this much time has passed.
constexpr uint32_t kReacquireLimitMs = 5000;
// The wait between two acquires while another application has priority.
constexpr uint32_t kAcquireRetryMs = 500;

// Engine key codes of the mouse buttons.
constexpr int32_t kMouseLeftCode = 15;
constexpr int32_t kMouseMiddleCode = 16;
constexpr int32_t kMouseRightCode = 17;

// Engine key code -> scan code, for the codes 0 to 94.
constexpr std::array<uint32_t, 95> kScanCodeOfKey = {
    0xC8, 0xD0, 0xCB, 0xCD,                    // 0-3 Up, Down, Left, Right
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,  // 4-10 digits 0 to 6
    0x08, 0x09, 0x0A,                          // 11-13 digits 7 to 9
    0x01,                                      // 14 Escape
    kNoScanCode, kNoScanCode, kNoScanCode,     // 15-17 mouse buttons
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19,  // 18-27 Q to P
    0x1A, 0x1B,                                                  // 28-29 [ ]
    0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26,        // 30-38 A to L
    0x27, 0x28,                                                  // 39-40 ; '
    0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32,                    // 41-47 Z to M
    0x33, 0x34,                                                  // 48-49 , .
    0x1C,                                                        // 50 Return
    0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44,  // 51-60 F1 to F10
    0x57, 0x58,                                                  // 61-62 F11, F12
    0x39, 0x0C, 0x0D,                                            // 63-65 Space - =
    0x38, 0x1D, 0x2A, 0x0F,                // 66-69 left Alt, left Ctrl, left Shift, Tab
    0xD2, 0xD3, 0xC7, 0xCF, 0xC9, 0xD1,    // 70-75 Insert, Delete, Home, End, PgUp, PgDn
    0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49,  // 76-85 keypad 0 to 9
    0x9C, 0x4A, 0x4E, 0xB5, 0x37, 0x53,    // 86-91 keypad Enter - + / * .
    0x0E, 0x35, 0x29,                      // 92-94 Backspace, Slash, Grave accent
};

// The button of a mouse code (15 left = 0, 16 middle = 2, 17 right = 1), -1 for other codes.
int MouseButtonOfCode(int32_t keyCode) {
    switch (keyCode) {
    case kMouseLeftCode: return 0;
    case kMouseMiddleCode: return 2;
    case kMouseRightCode: return 1;
    default: return -1;
    }
}

void ShowInputError(const char* caption, const char* text) {
    platform::window::ShowMessageBox(caption, text, platform::window::MessageBoxIcon::Error);
}

// Acquires again while another application has priority, waiting between the
// tries, until the answer is something else. That answer is not examined.
void WaitWhileOtherAppHasPriority(Device& device, Result firstAnswer) {
    Result answer = firstAnswer;
    while (answer == Result::OtherAppHasPriority) {
        answer = device.Acquire();
        platform::Sleep(kAcquireRetryMs);
    }
}

// The re-acquire after a failed read: false when the whole update is to end.
bool Reacquire(Device& device) {
    const uint32_t start = platform::Now();
    Result answer = device.Acquire();
    while (answer == Result::InputLost) {
        if (platform::Now() - start > kReacquireLimitMs) return false;
        answer = device.Acquire();
    }
    return answer != Result::OtherAppHasPriority && answer != Result::NotAcquired;
}

enum class ReadOutcome { Data, NoData, EndUpdate };

// One read with the re-acquire rule: a failed read re-acquires and reads once more.
template <class Read>
ReadOutcome ReadWithReacquire(Device* device, Read read) {
    if (!device) return ReadOutcome::EndUpdate;  // not opened: there is nothing to read
    if (read() == Result::Ok) return ReadOutcome::Data;
    if (!Reacquire(*device)) return ReadOutcome::EndUpdate;
    return read() == Result::Ok ? ReadOutcome::Data : ReadOutcome::NoData;
}

// One axis event: the position moves by twice the relative value when the
// new position stays within [-margin, size + margin); it is then lowered to
// size + margin if above it (the margin may have shrunk since the last move).
// The sums wrap in 32 bits like the device's own arithmetic; the bounds are
// exact, so no margin can overflow them.
void MoveAxis(int32_t& position, int32_t& speed, uint32_t value, int32_t margin, int32_t size) {
    speed = static_cast<int32_t>(value * 2u);
    const int32_t moved = static_cast<int32_t>(static_cast<uint32_t>(position) +
                                               static_cast<uint32_t>(speed));
    const int64_t low = -static_cast<int64_t>(margin);
    const int64_t high = static_cast<int64_t>(size) + margin;
    if (low <= moved && moved < high) position = moved;
    if (position > high) position = static_cast<int32_t>(high);
}

}  // namespace

uint32_t KeyCodeToScanCode(int32_t keyCode) {
    const uint32_t index = static_cast<uint32_t>(keyCode);
    if (index >= kScanCodeOfKey.size()) return kNoScanCode;
    return kScanCodeOfKey[index];
}

DInputDevice::~DInputDevice() { Release(); }

bool DInputDevice::Init() {
    using platform::input::CooperativeLevel;
    constexpr CooperativeLevel kExclusiveForeground{.exclusive = true, .foreground = true};

    input_ = platform::input::Input::Open();
    if (!input_) return false;

    // The devices bind to the game's own window. Without one (no graphics
    // device, or not opened) the cooperative level fails: false, no message.
    VGraphicDevice* graphics = CGame::Instance().graphicDevice;
    platform::window::Window* window = graphics ? graphics->GetHWND() : nullptr;

    keyboard_ = input_->CreateKeyboard();
    if (!keyboard_) {
        ShowInputError("Error",
                       "Can't retrieve a pointer to an IDirectInputDevice8 interface for keyboard ");
        Release();
        return false;
    }
    if (!keyboard_->SetCooperativeLevel(window, kExclusiveForeground) ||
        !keyboard_->SetBufferSize(kEventBufferSize)) {
        Release();
        return false;
    }
    const Result keyboardAnswer = keyboard_->Acquire();
    WaitWhileOtherAppHasPriority(*keyboard_, keyboardAnswer);
    // Once the wait is over the keyboard is treated like the mouse: the wait
    // is for access, so it must not end in a failure.
    if (keyboardAnswer != Result::Ok && keyboardAnswer != Result::OtherAppHasPriority) {
        ShowInputError("Error", "Can't get access to the keyboard device");
        Release();
        return false;
    }

    mouse_ = input_->CreateMouse();
    if (!mouse_) {
        ShowInputError("Error",
                       "Can't retrieve a pointer to an IDirectInputDevice8 interface for mouse");
        Release();
        return false;
    }
    if (!mouse_->SetCooperativeLevel(window, kExclusiveForeground) ||
        !mouse_->SetBufferSize(kEventBufferSize)) {
        Release();
        return false;
    }
    const Result mouseAnswer = mouse_->Acquire();
    WaitWhileOtherAppHasPriority(*mouse_, mouseAnswer);
    if (mouseAnswer != Result::Ok && mouseAnswer != Result::OtherAppHasPriority) {
        ShowInputError("Vantor", "Can't get access to the mouse device");
        Release();
        return false;
    }
    return true;
}

void DInputDevice::Release() {
    if (!input_) return;
    if (keyboard_) {
        keyboard_->Unacquire();
        keyboard_.reset();
    }
    if (mouse_) {
        mouse_->Unacquire();
        mouse_.reset();
    }
    input_.reset();
}

bool DInputDevice::IsDown(int32_t keyCode) {
    const int button = MouseButtonOfCode(keyCode);
    if (button >= 0) return mouseButtons_[static_cast<size_t>(button)].down;
    const uint32_t scanCode = KeyCodeToScanCode(keyCode);
    if (scanCode == kNoScanCode) return false;
    return keys_[scanCode].down;
}

int32_t DInputDevice::HitCount(int32_t keyCode) {
    const int button = MouseButtonOfCode(keyCode);
    if (button >= 0) return mouseButtons_[static_cast<size_t>(button)].count;
    const uint32_t scanCode = KeyCodeToScanCode(keyCode);
    if (scanCode == kNoScanCode) return 0;
    return IsDown(keyCode) ? keys_[scanCode].count : 0;
}

void DInputDevice::GetMouseXY(int32_t& x, int32_t& y) {
    x = mouseX_;
    y = mouseY_;
}

void DInputDevice::GetMouseSpeed(int32_t& speedX, int32_t& speedY) {
    speedX = speedX_;
    speedY = speedY_;
}

bool DInputDevice::IsMouseDown(int32_t keyCode) {
    const int button = MouseButtonOfCode(keyCode);
    return button >= 0 && mouseButtons_[static_cast<size_t>(button)].down;
}

int32_t DInputDevice::MouseHitCount(int32_t keyCode) {
    const int button = MouseButtonOfCode(keyCode);
    return button >= 0 ? mouseButtons_[static_cast<size_t>(button)].count : 0;
}

void DInputDevice::SetMouseMargins(int32_t marginX, int32_t marginY) {
    marginX_ = marginX;
    marginY_ = marginY;
}

// The snapshot, step by step. A step that cannot re-acquire its device (it
// gave up, or another application has priority) ends the update: what the
// later steps would have read stays cleared.
void DInputDevice::Update() {
    mouseButtons_.fill({});
    keys_.fill({});
    if (!ReadMouseState()) return;
    if (!ReadKeyboardState()) return;
    if (!ReadKeyboardEvents()) return;
    ReadMouseEvents();
}

bool DInputDevice::ReadMouseState() {
    platform::input::MouseState state{};
    const ReadOutcome outcome =
        ReadWithReacquire(mouse_.get(), [&] { return mouse_->GetDeviceState(state); });
    if (outcome == ReadOutcome::EndUpdate) return false;
    if (outcome == ReadOutcome::Data)
        for (size_t i = 0; i < mouseButtons_.size(); ++i) mouseButtons_[i].down = state.buttons[i] != 0;
    return true;
}

bool DInputDevice::ReadKeyboardState() {
    platform::input::KeyboardState state{};
    const ReadOutcome outcome =
        ReadWithReacquire(keyboard_.get(), [&] { return keyboard_->GetDeviceState(state); });
    if (outcome == ReadOutcome::EndUpdate) return false;
    if (outcome == ReadOutcome::Data)
        for (size_t i = 0; i < keys_.size(); ++i) keys_[i].down = state[i] != 0;
    return true;
}

bool DInputDevice::ReadKeyboardEvents() {
    std::array<Event, kEventBufferSize> events;
    size_t count = 0;
    const ReadOutcome outcome = ReadWithReacquire(
        keyboard_.get(), [&] { return keyboard_->GetDeviceData(events, count); });
    if (outcome == ReadOutcome::EndUpdate) return false;
    if (outcome == ReadOutcome::NoData) return true;
    // Presses and releases alike.
    for (const Event& event : std::span(events).first(count))
        if (event.id < keys_.size()) ++keys_[event.id].count;
    return true;
}

bool DInputDevice::ReadMouseEvents() {
    using namespace platform::input;
    std::array<Event, kEventBufferSize> events;
    size_t count = 0;
    const ReadOutcome outcome =
        ReadWithReacquire(mouse_.get(), [&] { return mouse_->GetDeviceData(events, count); });
    if (outcome == ReadOutcome::EndUpdate) return false;
    if (outcome == ReadOutcome::NoData) count = 0;

    speedX_ = 0;
    speedY_ = 0;
    int32_t width = 0;
    int32_t height = 0;
    if (VGraphicDevice* graphics = CGame::Instance().graphicDevice)
        graphics->GetWindowSize(width, height);
    for (const Event& event : std::span(events).first(count)) {
        if (event.id == kMouseAxisX) {
            MoveAxis(mouseX_, speedX_, event.data, marginX_, width);
        } else if (event.id == kMouseAxisY) {
            MoveAxis(mouseY_, speedY_, event.data, marginY_, height);
        } else if (event.id >= kMouseButton0 && event.id < kMouseButton0 + kMouseButtonCount) {
            // Presses only.
            if (event.data & kPressBit) ++mouseButtons_[event.id - kMouseButton0].count;
        }
    }
    return true;
}
