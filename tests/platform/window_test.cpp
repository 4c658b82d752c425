#include "platform/window/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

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

TEST(Window, MessageBoxesAreRecordedAndNeverBlock) {
    ClearRecordedMessageBoxes();
    ShowMessageBox("LUA error", "boom", MessageBoxIcon::Error);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].caption, "LUA error");
    EXPECT_EQ(RecordedMessageBoxes()[0].text, "boom");
}

}  // namespace
