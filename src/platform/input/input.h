// Keyboard and mouse devices fed from SDL's events by the message pump: an
// immediate state, a buffer of events, and acquisition tied to a window's focus.
// Tests inject events straight into the devices and script failures, with no window.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace platform::window {
class Window;
}

namespace platform::input {

// What Acquire and the reads answer.
enum class Result {
    Ok,
    // The device is bound to a window in the foreground mode and that window has no focus.
    OtherAppHasPriority,
    // The device lost its acquisition (its window lost the focus, or a test said so).
    InputLost,
    // The device was never acquired, or was unacquired.
    NotAcquired,
};

enum class DeviceKind { Keyboard, Mouse };

// One buffered event. Keyboard: `id` is the scan code, `data` has bit
// kPressBit set for a press and clear for a release. Mouse: `id` is one of the
// Mouse* ids below; an axis carries its relative movement as a 32-bit
// two's-complement value, a button the press bit.
struct Event {
    uint32_t id;
    uint32_t data;
    bool operator==(const Event&) const = default;
};

constexpr uint32_t kPressBit = 0x80;
constexpr uint32_t kMouseAxisX = 0;
constexpr uint32_t kMouseAxisY = 1;
constexpr uint32_t kMouseButton0 = 2;  // buttons 0 to 3 follow one another
constexpr int kMouseButtonCount = 4;

// Keyboard state: one byte per scan code (PC set 1; an extended key is 0x80 | code).
constexpr size_t kKeyCount = 256;
using KeyboardState = std::array<uint8_t, kKeyCount>;

// Mouse state: button 0 left, 1 right, 2 middle, 3 the first extra button.
struct MouseState {
    std::array<uint8_t, kMouseButtonCount> buttons;
};

// A state byte of a key or button that is down.
constexpr uint8_t kDown = 0x80;

struct CooperativeLevel {
    // Accepted and kept; SDL offers no exclusive keyboard, and the mouse is
    // always captured in relative mode while acquired with a window.
    bool exclusive = false;
    // Acquired only while the window has the focus; loses acquisition when it goes.
    bool foreground = false;
};

class Device {
public:
    virtual ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    DeviceKind Kind() const { return kind_; }

    // Binds the device to a window (events of other windows are ignored).
    // Fails for a null window and while the device is acquired. The device
    // keeps the window's id, so it may outlive the window: a foreground device
    // then finds no focus.
    bool SetCooperativeLevel(const window::Window* window, CooperativeLevel level);
    // How many events the buffer holds; later events are dropped until it is
    // read. 0 (the initial value) keeps none. Fails while the device is acquired.
    bool SetBufferSize(uint32_t events);

    // Ok also when already acquired. A newly acquired device starts with an empty buffer.
    Result Acquire();
    void Unacquire();
    bool IsAcquired() const { return acquired_; }

    // Moves up to buffer.size() of the oldest events into `buffer`; `count` is how many.
    Result GetDeviceData(std::span<Event> buffer, size_t& count);

    // Used by the message pump and the injection functions: the event changes
    // the state, and enters the buffer while the device is acquired.
    void Deliver(const Event& event);
    // Acquisition lost: the buffer is dropped and reads answer InputLost until
    // the next successful Acquire.
    void Lose();
    // True when unbound (it takes every window's events) or bound to that window.
    bool Accepts(uint32_t windowId) const;
    // The pump saw `windowId` lose the focus: a foreground device bound to it is lost.
    void OnFocusLost(uint32_t windowId);

protected:
    explicit Device(DeviceKind kind);
    // Ok when the device may be read; loses acquisition first when the window
    // of a foreground device has lost the focus.
    Result CheckReadable();
    virtual void ApplyToState(const Event& event) = 0;

private:
    void SetAcquired(bool acquired);
    // True when bound to a window in the foreground mode.
    bool Foreground() const { return windowId_ && level_.foreground; }
    void ClearBuffer() { head_ = count_ = 0; }
    void GrowBuffer();

    DeviceKind kind_;
    std::optional<uint32_t> windowId_;  // none: unbound
    CooperativeLevel level_;
    uint32_t bufferSize_ = 0;
    bool acquired_ = false;
    bool lost_ = false;
    // The buffer: a ring of count_ events from head_, grown as needed up to
    // bufferSize_ and never shrunk, so buffering takes no allocation per event.
    std::vector<Event> ring_;
    size_t head_ = 0;
    size_t count_ = 0;
};

class Keyboard final : public Device {
public:
    Keyboard() : Device(DeviceKind::Keyboard) {}
    Result GetDeviceState(KeyboardState& state);

private:
    void ApplyToState(const Event& event) override;
    KeyboardState keys_{};
};

class Mouse final : public Device {
public:
    Mouse() : Device(DeviceKind::Mouse) {}
    Result GetDeviceState(MouseState& state);

private:
    void ApplyToState(const Event& event) override;
    MouseState state_{};
};

// The input service: while it lives, the message pump's keyboard and mouse
// events reach every live device. Devices can outlive it (they are then fed
// only by injection).
class Input {
public:
    // Null only when a test simulates that input is unavailable.
    static std::unique_ptr<Input> Open();
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Null only when a test simulates a failure to create the device.
    std::unique_ptr<Keyboard> CreateKeyboard();
    std::unique_ptr<Mouse> CreateMouse();

private:
    Input() = default;
};

// The set-1 scan code of an SDL scancode, 0 for a key without one.
uint8_t ScanCodeFromSdl(int sdlScancode);

// ---- Test hooks ----
// Events as if the pump had delivered them to every live device of the kind.
void InjectKey(uint8_t scanCode, bool pressed);
void InjectMouseMotion(int32_t dx, int32_t dy);
void InjectMouseButton(int button, bool pressed);

// Input::Open answers null.
void SimulateOpenFailure(bool fail);
// CreateKeyboard / CreateMouse answer null.
void SimulateCreateFailure(DeviceKind kind, bool fail);
// Every live device of the kind loses its acquisition (buffered events are
// dropped, reads answer InputLost), and the next `acquireCount` Acquire calls
// of devices of that kind answer `acquireAnswer` (a negative count: every call
// until ClearSimulations).
void SimulateLoss(DeviceKind kind, Result acquireAnswer, int acquireCount);
// Ends every simulation.
void ClearSimulations();

}  // namespace platform::input
