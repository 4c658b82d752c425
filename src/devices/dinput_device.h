// DInputDevice: the input device on the platform's keyboard and mouse. It
// keeps its own mouse position (moved by twice the relative movement, bounded
// by the graphics device's window size and the margins) and a per-frame
// snapshot of keys and buttons with their event counts.
#pragma once

#include "devices/input_device.h"
#include "platform/input/input.h"

#include <array>
#include <cstdint>
#include <memory>

// What KeyCodeToScanCode gives for a code that names no key.
constexpr uint32_t kNoScanCode = 10000;

// The keyboard scan code of an engine key code; kNoScanCode for the mouse
// codes 15 to 17 and for any code above 94 (taken as unsigned).
uint32_t KeyCodeToScanCode(int32_t keyCode);

class DInputDevice final : public VInputDevice {
public:
    // Opens nothing.
    DInputDevice() = default;
    ~DInputDevice() override;
    DInputDevice(const DInputDevice&) = delete;
    DInputDevice& operator=(const DInputDevice&) = delete;

    bool Init() override;
    void Release() override;
    bool IsDown(int32_t keyCode) override;
    int32_t HitCount(int32_t keyCode) override;
    void GetMouseXY(int32_t& x, int32_t& y) override;
    void GetMouseSpeed(int32_t& speedX, int32_t& speedY) override;
    bool IsMouseDown(int32_t keyCode) override;
    int32_t MouseHitCount(int32_t keyCode) override;
    void Update() override;
    void SetMouseMargins(int32_t marginX, int32_t marginY) override;

private:
    struct KeyRecord {
        bool down = false;
        int32_t count = 0;
    };

    // False when the update is to end at once (see Update).
    bool ReadMouseState();
    bool ReadKeyboardState();
    bool ReadKeyboardEvents();
    bool ReadMouseEvents();

    std::unique_ptr<platform::input::Input> input_;
    std::unique_ptr<platform::input::Keyboard> keyboard_;
    std::unique_ptr<platform::input::Mouse> mouse_;
    int32_t marginX_ = 0;
    int32_t marginY_ = 0;
    int32_t mouseX_ = 0;
    int32_t speedX_ = 0;
    int32_t mouseY_ = 0;
    int32_t speedY_ = 0;
    // Buttons 0 left, 1 right, 2 middle, 3.
    std::array<KeyRecord, platform::input::kMouseButtonCount> mouseButtons_{};
    // Indexed by scan code.
    std::array<KeyRecord, platform::input::kKeyCount> keys_{};
};
