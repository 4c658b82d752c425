#include "platform/window/window.h"

#include <gtest/gtest.h>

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

TEST(Window, MessageBoxesAreRecordedAndNeverBlock) {
    ClearRecordedMessageBoxes();
    ShowMessageBox("LUA error", "boom", MessageBoxIcon::Error);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].caption, "LUA error");
    EXPECT_EQ(RecordedMessageBoxes()[0].text, "boom");
}

}  // namespace
