#include "platform/input/input.h"

#include "platform/window/window.h"

#include <SDL.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace platform::input {

namespace {

// Scripted Acquire answers of one device kind.
struct ScriptedAcquire {
    Result answer = Result::Ok;
    int remaining = 0;  // negative: without end
};

std::vector<Device*> liveDevices;
bool openFails = false;
bool keyboardCreateFails = false;
bool mouseCreateFails = false;
ScriptedAcquire scriptedKeyboard;
ScriptedAcquire scriptedMouse;
int openServices = 0;
int listenerId = 0;

ScriptedAcquire& Scripted(DeviceKind kind) {
    return kind == DeviceKind::Keyboard ? scriptedKeyboard : scriptedMouse;
}

// The window an event came from; none for injected events, which reach every device.
using Origin = std::optional<uint32_t>;
constexpr Origin kInjected = std::nullopt;

void DeliverTo(DeviceKind kind, Origin windowId, const Event& event) {
    // Delivering adds and removes no devices, so the list is walked as it is.
    for (Device* device : liveDevices)
        if (device->Kind() == kind && (!windowId || device->Accepts(*windowId)))
            device->Deliver(event);
}

struct FocusScan {
    uint32_t windowId;
    bool focus;
};

// Follows the focus changes of one window through SDL's queue, oldest first,
// leaving every event where it is.
int ScanFocus(void* data, SDL_Event* event) {
    FocusScan& scan = *static_cast<FocusScan*>(data);
    if (event->type == SDL_WINDOWEVENT && event->window.windowID == scan.windowId) {
        if (event->window.event == SDL_WINDOWEVENT_FOCUS_GAINED) scan.focus = true;
        if (event->window.event == SDL_WINDOWEVENT_FOCUS_LOST) scan.focus = false;
    }
    return 1;
}

// The focus the window has now: what the pump last saw, updated by focus
// changes that are still waiting in SDL's queue (left there for the pump).
// A window that no longer lives has none. Without this an acquire loop that
// waits for the focus would wait for ever, since nothing pumps while it waits,
// and a device acquired on such a change would be lost again at its first read.
// `pump` first moves what the system has into SDL's queue: acquires do, so the
// loop sees the focus come back; reads do not, as the frame's pump just ran.
bool CurrentFocus(uint32_t windowId, bool pump) {
    const window::Window* window = window::FindWindow(windowId);
    if (!window) return false;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return window->HasFocus();
    if (pump) SDL_PumpEvents();
    FocusScan scan{windowId, window->HasFocus()};
    SDL_FilterEvents(&ScanFocus, &scan);
    return scan.focus;
}

int MouseButtonFromSdl(uint8_t button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    default: return -1;
    }
}

void OnSdlEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Auto-repeat is not a key event of the device.
        if (e.key.repeat != 0) break;
        const uint8_t scanCode = ScanCodeFromSdl(e.key.keysym.scancode);
        if (scanCode == 0) break;
        DeliverTo(DeviceKind::Keyboard, e.key.windowID,
                  {scanCode, e.type == SDL_KEYDOWN ? kPressBit : 0u});
        break;
    }
    case SDL_MOUSEMOTION:
        if (e.motion.xrel != 0)
            DeliverTo(DeviceKind::Mouse, e.motion.windowID,
                      {kMouseAxisX, static_cast<uint32_t>(e.motion.xrel)});
        if (e.motion.yrel != 0)
            DeliverTo(DeviceKind::Mouse, e.motion.windowID,
                      {kMouseAxisY, static_cast<uint32_t>(e.motion.yrel)});
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const int button = MouseButtonFromSdl(e.button.button);
        if (button < 0) break;
        DeliverTo(DeviceKind::Mouse, e.button.windowID,
                  {kMouseButton0 + static_cast<uint32_t>(button),
                   e.type == SDL_MOUSEBUTTONDOWN ? kPressBit : 0u});
        break;
    }
    case SDL_WINDOWEVENT:
        // Every foreground device of the window loses its acquisition, whether
        // it is read while the window is in the background or not.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            for (Device* device : liveDevices) device->OnFocusLost(e.window.windowID);
        break;
    default: break;
    }
}

// SDL scancodes (USB usage numbers) to PC set-1 scan codes; an extended key
// (E0 prefix) is 0x80 | its code. Keys without a set-1 code are left out.
struct ScanCodePair {
    SDL_Scancode sdl;
    uint8_t set1;
};

constexpr ScanCodePair kScanCodes[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},       {SDL_SCANCODE_1, 0x02},
    {SDL_SCANCODE_2, 0x03},            {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},            {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},            {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09},            {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, 0x0B},            {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},       {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},          {SDL_SCANCODE_Q, 0x10},
    {SDL_SCANCODE_W, 0x11},            {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},            {SDL_SCANCODE_T, 0x14},
    {SDL_SCANCODE_Y, 0x15},            {SDL_SCANCODE_U, 0x16},
    {SDL_SCANCODE_I, 0x17},            {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},            {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_LCTRL, 0x1D},        {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},            {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21},            {SDL_SCANCODE_G, 0x22},
    {SDL_SCANCODE_H, 0x23},            {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},            {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27},    {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29},        {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B},    {SDL_SCANCODE_NONUSHASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C},            {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},            {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30},            {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32},            {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},       {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_RSHIFT, 0x36},       {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_LALT, 0x38},         {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A},     {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C},           {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E},           {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},           {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42},           {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44},          {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46},   {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48},         {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A},     {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},         {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E},      {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50},         {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},         {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56}, {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58},          {SDL_SCANCODE_KP_EQUALS, 0x59},
    {SDL_SCANCODE_F13, 0x64},          {SDL_SCANCODE_F14, 0x65},
    {SDL_SCANCODE_F15, 0x66},          {SDL_SCANCODE_INTERNATIONAL2, 0x70},
    {SDL_SCANCODE_INTERNATIONAL1, 0x73}, {SDL_SCANCODE_INTERNATIONAL4, 0x79},
    {SDL_SCANCODE_INTERNATIONAL5, 0x7B}, {SDL_SCANCODE_INTERNATIONAL3, 0x7D},
    // Extended keys.
    {SDL_SCANCODE_KP_ENTER, 0x9C},     {SDL_SCANCODE_RCTRL, 0x9D},
    {SDL_SCANCODE_KP_DIVIDE, 0xB5},    {SDL_SCANCODE_PRINTSCREEN, 0xB7},
    {SDL_SCANCODE_RALT, 0xB8},         {SDL_SCANCODE_PAUSE, 0xC5},
    {SDL_SCANCODE_HOME, 0xC7},         {SDL_SCANCODE_UP, 0xC8},
    {SDL_SCANCODE_PAGEUP, 0xC9},       {SDL_SCANCODE_LEFT, 0xCB},
    {SDL_SCANCODE_RIGHT, 0xCD},        {SDL_SCANCODE_END, 0xCF},
    {SDL_SCANCODE_DOWN, 0xD0},         {SDL_SCANCODE_PAGEDOWN, 0xD1},
    {SDL_SCANCODE_INSERT, 0xD2},       {SDL_SCANCODE_DELETE, 0xD3},
    {SDL_SCANCODE_LGUI, 0xDB},         {SDL_SCANCODE_RGUI, 0xDC},
    {SDL_SCANCODE_APPLICATION, 0xDD},  {SDL_SCANCODE_POWER, 0xDE},
};

// The pairs as a table indexed by SDL scancode.
struct ScanCodeTable {
    std::array<uint8_t, SDL_NUM_SCANCODES> set1{};
    constexpr ScanCodeTable() {
        for (const ScanCodePair& pair : kScanCodes) set1[static_cast<size_t>(pair.sdl)] = pair.set1;
    }
};
constexpr ScanCodeTable kScanCodeTable;

}  // namespace

uint8_t ScanCodeFromSdl(int sdlScancode) {
    if (sdlScancode < 0 || sdlScancode >= SDL_NUM_SCANCODES) return 0;
    return kScanCodeTable.set1[static_cast<size_t>(sdlScancode)];
}

// ---- Device ----

Device::Device(DeviceKind kind) : kind_(kind) { liveDevices.push_back(this); }

Device::~Device() {
    Unacquire();
    std::erase(liveDevices, this);
}

bool Device::SetCooperativeLevel(const window::Window* window, CooperativeLevel level) {
    if (!window || acquired_) return false;
    windowId_ = window->Id();
    level_ = level;
    return true;
}

bool Device::SetBufferSize(uint32_t events) {
    if (acquired_) return false;
    bufferSize_ = events;
    return true;
}

Result Device::Acquire() {
    ScriptedAcquire& scripted = Scripted(kind_);
    if (scripted.remaining != 0) {
        if (scripted.remaining > 0) --scripted.remaining;
        if (scripted.answer != Result::Ok) {
            SetAcquired(false);
            return scripted.answer;
        }
    }
    if (Foreground() && !CurrentFocus(*windowId_, /*pump=*/true)) {
        SetAcquired(false);
        return Result::OtherAppHasPriority;
    }
    if (!acquired_) {
        ClearBuffer();
        SetAcquired(true);
    }
    lost_ = false;
    return Result::Ok;
}

void Device::Unacquire() {
    SetAcquired(false);
    lost_ = false;
    ClearBuffer();
}

void Device::Lose() {
    SetAcquired(false);
    lost_ = true;
    ClearBuffer();
}

void Device::SetAcquired(bool acquired) {
    if (acquired_ == acquired) return;
    acquired_ = acquired;
    // The mouse moves relatively (no cursor, no window edge) while acquired with a window.
    if (kind_ == DeviceKind::Mouse && windowId_ && SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_SetRelativeMouseMode(acquired ? SDL_TRUE : SDL_FALSE);
}

void Device::OnFocusLost(uint32_t windowId) {
    if (acquired_ && Foreground() && *windowId_ == windowId) Lose();
}

bool Device::Accepts(uint32_t windowId) const { return !windowId_ || *windowId_ == windowId; }

Result Device::CheckReadable() {
    if (acquired_ && Foreground() && !CurrentFocus(*windowId_, /*pump=*/false)) Lose();
    if (lost_) return Result::InputLost;
    if (!acquired_) return Result::NotAcquired;
    return Result::Ok;
}

void Device::Deliver(const Event& event) {
    ApplyToState(event);
    if (!acquired_ || count_ >= bufferSize_) return;
    if (count_ == ring_.size()) GrowBuffer();
    ring_[(head_ + count_) % ring_.size()] = event;
    ++count_;
}

// Doubles the ring (to at least 16 events, at most the buffer size), the
// events staying in their order.
void Device::GrowBuffer() {
    const size_t size = std::min<size_t>(bufferSize_, std::max<size_t>(16, ring_.size() * 2));
    std::vector<Event> grown(size);
    for (size_t i = 0; i < count_; ++i) grown[i] = ring_[(head_ + i) % ring_.size()];
    ring_ = std::move(grown);
    head_ = 0;
}

Result Device::GetDeviceData(std::span<Event> buffer, size_t& count) {
    count = 0;
    const Result readable = CheckReadable();
    if (readable != Result::Ok) return readable;
    count = std::min(buffer.size(), count_);
    for (size_t i = 0; i < count; ++i) buffer[i] = ring_[(head_ + i) % ring_.size()];
    if (count > 0) head_ = (head_ + count) % ring_.size();
    count_ -= count;
    return Result::Ok;
}

// ---- Keyboard and mouse ----

Result Keyboard::GetDeviceState(KeyboardState& state) {
    const Result readable = CheckReadable();
    if (readable != Result::Ok) return readable;
    state = keys_;
    return Result::Ok;
}

void Keyboard::ApplyToState(const Event& event) {
    if (event.id < kKeyCount) keys_[event.id] = (event.data & kPressBit) ? kDown : 0;
}

Result Mouse::GetDeviceState(MouseState& state) {
    const Result readable = CheckReadable();
    if (readable != Result::Ok) return readable;
    state = state_;
    return Result::Ok;
}

void Mouse::ApplyToState(const Event& event) {
    if (event.id < kMouseButton0 || event.id >= kMouseButton0 + kMouseButtonCount) return;
    state_.buttons[event.id - kMouseButton0] = (event.data & kPressBit) ? kDown : 0;
}

// ---- The service ----

// One listener serves every open service: each event reaches each device once.
std::unique_ptr<Input> Input::Open() {
    if (openFails) return nullptr;
    if (openServices++ == 0) listenerId = window::AddEventListener(&OnSdlEvent);
    return std::unique_ptr<Input>(new Input());
}

Input::~Input() {
    if (--openServices == 0) window::RemoveEventListener(listenerId);
}

std::unique_ptr<Keyboard> Input::CreateKeyboard() {
    if (keyboardCreateFails) return nullptr;
    return std::make_unique<Keyboard>();
}

std::unique_ptr<Mouse> Input::CreateMouse() {
    if (mouseCreateFails) return nullptr;
    return std::make_unique<Mouse>();
}

// ---- Test hooks ----

void InjectKey(uint8_t scanCode, bool pressed) {
    DeliverTo(DeviceKind::Keyboard, kInjected, {scanCode, pressed ? kPressBit : 0u});
}

void InjectMouseMotion(int32_t dx, int32_t dy) {
    if (dx != 0) DeliverTo(DeviceKind::Mouse, kInjected, {kMouseAxisX, static_cast<uint32_t>(dx)});
    if (dy != 0) DeliverTo(DeviceKind::Mouse, kInjected, {kMouseAxisY, static_cast<uint32_t>(dy)});
}

void InjectMouseButton(int button, bool pressed) {
    if (button < 0 || button >= kMouseButtonCount) return;
    DeliverTo(DeviceKind::Mouse, kInjected,
              {kMouseButton0 + static_cast<uint32_t>(button), pressed ? kPressBit : 0u});
}

void SimulateOpenFailure(bool fail) { openFails = fail; }

void SimulateCreateFailure(DeviceKind kind, bool fail) {
    (kind == DeviceKind::Keyboard ? keyboardCreateFails : mouseCreateFails) = fail;
}

void SimulateLoss(DeviceKind kind, Result acquireAnswer, int acquireCount) {
    for (Device* device : liveDevices)
        if (device->Kind() == kind) device->Lose();
    Scripted(kind) = {acquireAnswer, acquireCount};
}

void ClearSimulations() {
    openFails = keyboardCreateFails = mouseCreateFails = false;
    scriptedKeyboard = {};
    scriptedMouse = {};
}

}  // namespace platform::input
