#include "platform/window/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace platform::window;

TEST(Window, HeadlessWindowGetsItsSizeAndTheQuitMessages) {
    ASSERT_TRUE(InitVideo());
    EXPECT_TRUE(IsHeadless());
    auto window = Window::Create({"test", 320, 200, false});
    ASSERT_TRUE(window);
    EXPECT_EQ(window->ClientWidth(), 320);
    EXPECT_EQ(window->ClientHeight(), 200);
    std::vector<Message> received;
    window->SetProcedure([&](Message m) { received.push_back(m); });
    PostClose(*window);
    PostQuit();
    PumpMessages();
    EXPECT_EQ(received, (std::vector<Message>{Message::Destroy, Message::Quit}));
}

// The window's frame sits at the top-left corner of the display, however
// large the window (without a window manager the frame is the client area).
TEST(Window, WindowsAreMadeAtTheTopLeftCorner) {
    ASSERT_TRUE(InitVideo());
    for (const WindowDesc& desc : {WindowDesc{"small", 320, 200, false}, WindowDesc{"large", 1000, 700, false}}) {
        auto window = Window::Create(desc);
        ASSERT_TRUE(window);
        int x = -1, y = -1;
        SDL_GetWindowPosition(window->Handle(), &x, &y);
        EXPECT_EQ(x, 0) << desc.title;
        EXPECT_EQ(y, 0) << desc.title;
    }
}

TEST(Window, FakeDisplaySizeShapesFullScreenWindows) {
    SetFakeDisplaySize(1920, 1080);
    EXPECT_EQ(GetDisplaySize().width, 1920);
    auto window = Window::Create({"full", 1024, 768, true});
    ASSERT_TRUE(window);
    EXPECT_EQ(window->ClientWidth(), 1920);
    EXPECT_EQ(window->ClientHeight(), 1080);
    SetFakeDisplaySize(0, 0);
}

// Listeners may add and remove listeners (themselves too) while an event is
// handed out: a new one waits for the next event, a removed one gets no more.
TEST(Window, ListenersMayChangeWhileAnEventIsHandedOut) {
    ASSERT_TRUE(InitVideo());
    auto window = Window::Create({"listeners", 64, 48, false});
    ASSERT_TRUE(window);
    PumpMessages();  // the window's own events
    std::vector<std::string> calls;
    int second = 0, added = 0;
    const int first = AddEventListener([&](const SDL_Event&) {
        calls.push_back("first");
        if (second != 0) RemoveEventListener(second);  // removed before its turn
        second = 0;
        if (added == 0) added = AddEventListener([&](const SDL_Event&) { calls.push_back("added"); });
    });
    second = AddEventListener([&](const SDL_Event&) { calls.push_back("second"); });
    int self = 0;
    self = AddEventListener([&](const SDL_Event&) {
        calls.push_back("self");
        RemoveEventListener(self);  // while it runs
    });
    PostClose(*window);
    PostClose(*window);
    PumpMessages();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "self", "first", "added"}));
    RemoveEventListener(first);
    RemoveEventListener(added);
    calls.clear();
    PostClose(*window);
    PumpMessages();
    EXPECT_TRUE(calls.empty());
}

// A procedure may destroy other windows while a quit is handed out: a window
// destroyed before its turn is not called, one destroyed after it is simply
// gone, and one made meanwhile waits for the next quit.
TEST(Window, AQuitSkipsWindowsThatAProcedureDestroyedBeforeTheirTurn) {
    ASSERT_TRUE(InitVideo());
    auto first = Window::Create({"first", 64, 48, false});
    auto second = Window::Create({"second", 64, 48, false});
    auto third = Window::Create({"third", 64, 48, false});
    ASSERT_TRUE(first && second && third);
    PumpMessages();  // the windows' own events
    const uint32_t firstId = first->Id(), secondId = second->Id();
    std::vector<std::string> calls;
    std::unique_ptr<Window> late;
    first->SetProcedure([&](Message m) {
        if (m != Message::Quit) return;
        calls.push_back("first");
        second.reset();
        late = Window::Create({"late", 64, 48, false});
        ASSERT_TRUE(late);
        late->SetProcedure([&](Message) { calls.push_back("late"); });
    });
    second->SetProcedure([&](Message) { calls.push_back("second"); });
    third->SetProcedure([&](Message m) {
        if (m != Message::Quit) return;
        calls.push_back("third");
        first.reset();  // already called in this round
    });
    PostQuit();
    PumpMessages();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
    EXPECT_EQ(FindWindow(firstId), nullptr);
    EXPECT_EQ(FindWindow(secondId), nullptr);
    EXPECT_EQ(FindWindow(third->Id()), third.get());
    ASSERT_TRUE(late);
    EXPECT_EQ(FindWindow(late->Id()), late.get());
    // The next quit reaches the windows that are left, in the order they were made.
    calls.clear();
    PostQuit();
    PumpMessages();
    EXPECT_EQ(calls, (std::vector<std::string>{"third", "late"}));
}

TEST(Window, MessageBoxesAreRecordedAndNeverBlock) {
    ClearRecordedMessageBoxes();
    ShowMessageBox("LUA error", "boom", MessageBoxIcon::Error);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].caption, "LUA error");
    EXPECT_EQ(RecordedMessageBoxes()[0].text, "boom");
}

}  // namespace
