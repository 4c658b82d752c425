#include "platform/window/window.h"

#include "platform/window/icon.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace platform::window {

namespace {

bool videoStarted = false;
DisplaySize fakeDisplay;
// While the pump hands out events (a procedure or listener may pump again,
// hence a depth) the lists below keep their places: a window destroyed or a
// listener removed meanwhile is only marked, and erased when the outermost
// pump ends, so nothing is called after it has gone.
int pumpDepth = 0;
// The live windows in creation order; a null marks one destroyed during a pump.
std::vector<Window*> liveWindows;
struct Listener {
    EventListener call;
    bool removed = false;  // removed during a pump; erased after it
};
// A map: its entries stay where they are while listeners are added during a
// pump, so it is walked without copying it for each event.
std::map<int, Listener> listeners;
int nextListenerId = 1;
std::vector<RecordedMessageBox> recordedBoxes;

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

bool Testing() {
    const char* testing = std::getenv("PANTOMIME_TESTING");
    return testing && *testing && std::string(testing) != "0";
}

Window* FindLiveWindow(uint32_t id) {
    for (Window* w : liveWindows)
        if (w && w->Id() == id) return w;
    return nullptr;
}

// Hands Quit to the windows there were when the quit came and that are still
// alive at their turn; windows made meanwhile wait for the next quit.
void DeliverQuit() {
    const size_t count = liveWindows.size();
    for (size_t i = 0; i < count; ++i)
        if (Window* w = liveWindows[i]) w->Deliver(Message::Quit);
}

// Hands the event to the listeners there were when it came.
void Dispatch(const SDL_Event& event) {
    const int lastId = nextListenerId - 1;
    for (auto& [id, listener] : listeners) {
        if (id > lastId) break;
        if (!listener.removed) listener.call(event);
    }
}

// Marks the outermost pump; at its end what was marked gone is erased.
struct PumpScope {
    PumpScope() { ++pumpDepth; }
    ~PumpScope() {
        if (--pumpDepth > 0) return;
        std::erase(liveWindows, nullptr);
        std::erase_if(listeners, [](const auto& entry) { return entry.second.removed; });
    }
};

}  // namespace

bool InitVideo() {
    if (videoStarted) return true;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if ((!driver || !*driver) && !HasDisplay()) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    // SDL would turn SIGINT and SIGTERM into quit events; a stuck game must stay killable.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A window's own framebuffer is the window system's (on X11 a shared-memory
    // image), not a texture of an OpenGL renderer: on a software OpenGL that
    // texture would be uploaded and drawn again for every frame. SDL reads this
    // once, at the first window surface of the process.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    videoStarted = true;
    return true;
}

bool IsHeadless() {
    if (!videoStarted) return !HasDisplay();
    const char* name = SDL_GetCurrentVideoDriver();
    if (!name) return true;
    const std::string driver = name;
    return driver == "dummy" || driver == "offscreen";
}

void ReportVideo(const std::string& how) {
    static bool reported = false;
    if (reported || IsHeadless()) return;
    reported = true;
    std::fprintf(stderr, "Pantomime: video driver %s, frames through %s\n", SDL_GetCurrentVideoDriver(), how.c_str());
}

DisplaySize GetDisplaySize() {
    if (fakeDisplay.width > 0 && fakeDisplay.height > 0) return fakeDisplay;
    DisplaySize size;
    if (!InitVideo()) return size;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        size.width = mode.w;
        size.height = mode.h;
    }
    return size;
}

void SetFakeDisplaySize(int width, int height) {
    fakeDisplay.width = width;
    fakeDisplay.height = height;
}

std::unique_ptr<Window> Window::Create(const WindowDesc& desc) {
    if (!InitVideo()) return nullptr;
    std::unique_ptr<Window> window(new Window());
    Uint32 flags = SDL_WINDOW_SHOWN;
    int width = desc.width;
    int height = desc.height;
    if (desc.fullscreen) {
        const DisplaySize display = GetDisplaySize();
        width = display.width;
        height = display.height;
        // A fake display size only exists for tests; the real window then stays windowed.
        if (fakeDisplay.width == 0) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    if (width <= 0 || height <= 0) return nullptr;
    // At the top-left corner of the display. SDL places the client area; with
    // a frame around it, the client area moves in by the frame's size so that
    // the frame's corner is there.
    window->window_ = SDL_CreateWindow(desc.title.c_str(), 0, 0, width, height, flags);
    if (!window->window_) return nullptr;
    int top = 0, left = 0;
    if (SDL_GetWindowBordersSize(window->window_, &top, &left, nullptr, nullptr) == 0 && (top > 0 || left > 0))
        SDL_SetWindowPosition(window->window_, left, top);
    window->id_ = SDL_GetWindowID(window->window_);
    window->fullscreen_ = desc.fullscreen;
    liveWindows.push_back(window.get());
    return window;
}

Window::~Window() {
    const auto it = std::find(liveWindows.begin(), liveWindows.end(), this);
    if (it != liveWindows.end()) {
        if (pumpDepth > 0)
            *it = nullptr;  // the pump walks the list: keep the places
        else
            liveWindows.erase(it);
    }
    if (window_) SDL_DestroyWindow(window_);
}

int Window::ClientWidth() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return w;
}

int Window::ClientHeight() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return h;
}

bool Window::SetIcon(const std::string& path, int preferredSize) {
    IconImage icon;
    if (!window_ || path.empty() || !LoadIconFile(path, preferredSize, icon)) return false;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.pixels.data(), icon.width, icon.height, 32,
                                                             icon.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return false;
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
    return true;
}

void Window::Deliver(Message message) {
    if (procedure_) procedure_(message);
}

const Window* FindWindow(uint32_t id) { return FindLiveWindow(id); }

void PumpMessages() {
    if (!videoStarted) return;
    const PumpScope scope;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            DeliverQuit();
        } else if (event.type == SDL_WINDOWEVENT) {
            if (Window* w = FindLiveWindow(event.window.windowID)) {
                switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: w->Deliver(Message::Destroy); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: w->SetFocus(true); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: w->SetFocus(false); break;
                case SDL_WINDOWEVENT_MINIMIZED: w->SetMinimized(true); break;
                case SDL_WINDOWEVENT_RESTORED: w->SetMinimized(false); break;
                default: break;
                }
            }
        }
        Dispatch(event);
    }
}

void PostQuit() {
    if (!InitVideo()) return;
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

void PostClose(const Window& window) {
    if (!InitVideo()) return;
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = window.Id();
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&event);
}

int AddEventListener(EventListener listener) {
    const int id = nextListenerId++;
    listeners.emplace(id, Listener{std::move(listener)});
    return id;
}

void RemoveEventListener(int id) {
    const auto it = listeners.find(id);
    if (it == listeners.end()) return;
    if (pumpDepth > 0)
        it->second.removed = true;  // it may be the one running now
    else
        listeners.erase(it);
}

void ShowMessageBox(const std::string& caption, const std::string& text, MessageBoxIcon icon) {
    recordedBoxes.push_back({caption, text, icon});
    if (!Testing() && !IsHeadless()) {
        Uint32 flags = SDL_MESSAGEBOX_ERROR;
        if (icon == MessageBoxIcon::Warning) flags = SDL_MESSAGEBOX_WARNING;
        if (icon == MessageBoxIcon::Information) flags = SDL_MESSAGEBOX_INFORMATION;
        if (SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), nullptr) == 0) return;
    }
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

const std::vector<RecordedMessageBox>& RecordedMessageBoxes() { return recordedBoxes; }

void ClearRecordedMessageBoxes() { recordedBoxes.clear(); }

}  // namespace platform::window
