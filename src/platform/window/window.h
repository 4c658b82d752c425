// The game window, the message pump and message boxes, over SDL2.
// Without a display SDL's dummy video driver is used, so everything also runs headless.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

union SDL_Event;
struct SDL_Window;

namespace platform::window {

// Starts SDL's video subsystem once. When there is no display (no DISPLAY or
// WAYLAND_DISPLAY) and no driver was chosen, the dummy driver is selected.
bool InitVideo();
// True when the dummy (or offscreen) video driver is in use.
bool IsHeadless();
// On a display, writes once per process which video driver runs and how the
// frames reach the window: "Pantomime: video driver x11, frames through <how>".
void ReportVideo(const std::string& how);

struct DisplaySize {
    int width = 0;
    int height = 0;
};
// The primary display's size (SDL's desktop mode), or the fake size a test set.
DisplaySize GetDisplaySize();
// Tests: pretend the display has this size (0 x 0 goes back to the real one).
void SetFakeDisplaySize(int width, int height);

// The two messages the engine's window procedure acts on; everything else is
// handled inside this layer.
enum class Message { Destroy, Quit };

struct WindowDesc {
    std::string title;
    int width = 640;   // client area (windowed) or requested size
    int height = 480;
    bool fullscreen = false;  // covers the display; the client area is then display-sized
};

class Window {
public:
    using Procedure = std::function<void(Message)>;

    // Null when the window cannot be created.
    static std::unique_ptr<Window> Create(const WindowDesc& desc);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    int ClientWidth() const;
    int ClientHeight() const;
    bool IsFullscreen() const { return fullscreen_; }
    bool HasFocus() const { return hasFocus_; }
    bool IsMinimized() const { return minimized_; }
    void SetProcedure(Procedure procedure) { procedure_ = std::move(procedure); }
    // Sets the window's icon from an icon or picture file (see icon.h); false,
    // with the icon left as it was, when the file gives no picture.
    bool SetIcon(const std::string& path, int preferredSize = 32);
    SDL_Window* Handle() const { return window_; }
    uint32_t Id() const { return id_; }

    // Used by the message pump.
    void Deliver(Message message);
    void SetFocus(bool focus) { hasFocus_ = focus; }
    void SetMinimized(bool minimized) { minimized_ = minimized; }

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    uint32_t id_ = 0;
    bool fullscreen_ = false;
    bool hasFocus_ = true;
    bool minimized_ = false;
    Procedure procedure_;
};

// The live window with this id, null when none has it. For a look at once:
// whoever keeps a window's identity keeps the id, which outlives the window.
const Window* FindWindow(uint32_t id);

// Drains SDL's event queue: a window's close becomes Destroy for its procedure,
// SDL_QUIT becomes Quit for every window (a procedure may destroy other
// windows: those not yet called are skipped); other events go to the
// listeners (the input layer). Does nothing when video was never started.
void PumpMessages();

// Test hook: a window close or a quit, as if the user had asked for it.
void PostQuit();
void PostClose(const Window& window);

using EventListener = std::function<void(const SDL_Event&)>;
// Listeners see every event the pump takes; the id removes it again. A
// listener added while an event is handed out first sees the next one; one
// removed meanwhile sees no more, not even the rest of that event's round.
int AddEventListener(EventListener listener);
void RemoveEventListener(int id);

enum class MessageBoxIcon { Error, Warning, Information };

struct RecordedMessageBox {
    std::string caption;
    std::string text;
    MessageBoxIcon icon;
};

// Shows a modal message box with a display; headless, or while tests run
// (PANTOMIME_TESTING set), it writes "caption: text" to standard error instead
// and never blocks. Every box is recorded.
void ShowMessageBox(const std::string& caption, const std::string& text, MessageBoxIcon icon);
const std::vector<RecordedMessageBox>& RecordedMessageBoxes();
void ClearRecordedMessageBoxes();

}  // namespace platform::window
