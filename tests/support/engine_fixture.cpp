/*
 * Runs the game object inside a temporary folder, for tests that drive it by frames and Lua. The
 * constructor enters the folder and takes the game instance, Start initialises it and its script,
 * RunFrames steps it under a test clock, and the Lua helpers run chunks and read globals. Shutdown
 * ends the use of the game, since the other methods work through the pointer it clears.
 */
#include "support/engine_fixture.h"

#include "core/console.h"
#include "platform/fs/fs.h"
#include "platform/window/window.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <unistd.h>

namespace testing_support {

EngineFixture::EngineFixture(uint32_t clockStart) : clock_(clockStart) {
    savedCwd_ = platform::fs::CurrentDirectory();
    dir_.MakeDir("bin");
    dir_.MakeDir("scripts");
    if (::chdir((dir_.Path() + "/bin").c_str()) != 0) ADD_FAILURE() << "cannot enter the game folder";
    platform::window::ClearRecordedMessageBoxes();
    game_ = &CGame::Instance();
}

// The game is torn down while its folder is still the current one.
EngineFixture::~EngineFixture() {
    Shutdown();
    if (::chdir(savedCwd_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << savedCwd_;
}

void EngineFixture::Shutdown() {
    // Makes a second call harmless, as when a test shuts down itself and the destructor follows.
    if (!game_) return;
    game_->FreeAll();
    game_->CloseScript();
    game_->ReleaseDevices();
    delete game_;
    game_ = nullptr;
}

void EngineFixture::WriteStartup(const std::string& lua) { dir_.Write("scripts/startup.lua", lua); }

std::string EngineFixture::WriteFile(const std::string& relativePath, const std::string& contents) {
    return dir_.Write(relativePath, contents);
}

bool EngineFixture::Start() {
    game_->Init();
    return game_->InitScript();
}

bool EngineFixture::Start(const std::string& startupLua) {
    WriteStartup(startupLua);
    return Start();
}

void EngineFixture::CreateConsole() {
    if (!game_->console) game_->console = new CConsole(12, 1);
}

std::string EngineFixture::ConsoleLog() const {
    return game_->console ? game_->console->Log() : std::string();
}

// The limit and the stop condition are checked before a frame, so with frames 2 the third callback
// only requests the quit, and 2 is returned.
int EngineFixture::RunFrames(int frames, const std::function<bool()>& stop) {
    int ran = 0;
    bool stoppedHere = false;
    // A quit request this fixture made to end the last run is taken back; one the
    // game made itself stays and ends this run at its first frame.
    if (quitSetByFixture_) game_->quitRequested = false;
    quitSetByFixture_ = false;
    game_->Run([&] {
        if (ran >= frames || (stop && stop())) {
            // If the game has already asked to quit, the end counts as the game's own.
            stoppedHere = !game_->quitRequested;
            quitSetByFixture_ = stoppedHere;
            game_->quitRequested = true;
            return;
        }
        PumpMessages();
        // The hook gets the 0-based frame number and runs before the clock moves on.
        if (onFrame) onFrame(ran);
        ++ran;
        clock_.Advance(frameStepMs);
    });
    endedByGame_ = !stoppedHere;
    return ran;
}

void EngineFixture::Lua(const std::string& chunk) {
    lua_State* L = game_->luaState;
    ASSERT_NE(L, nullptr);
    const int top = lua_gettop(L);
    if (luaL_dostring(L, chunk.c_str()) != 0) {
        ADD_FAILURE() << "Lua error: " << (lua_isstring(L, -1) ? lua_tostring(L, -1) : "?");
    }
    // Drops results and error messages, so the stack is as deep as before.
    lua_settop(L, top);
    // An exception a script function stored must not surface in a later step.
    if (game_->pendingException) {
        game_->pendingException = nullptr;
        ADD_FAILURE() << "a script function raised an exception";
    }
}

double EngineFixture::Number(const std::string& global) {
    lua_State* L = game_->luaState;
    lua_getglobal(L, global.c_str());
    EXPECT_EQ(lua_type(L, -1), LUA_TNUMBER) << global << " is not a number";
    const double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

std::string EngineFixture::String(const std::string& global) {
    lua_State* L = game_->luaState;
    lua_getglobal(L, global.c_str());
    EXPECT_TRUE(lua_isstring(L, -1)) << global << " is not a string";
    // Copied before the pop, after which Lua may free the text. Numbers pass as strings too.
    std::string value = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return value;
}

bool EngineFixture::IsNil(const std::string& global) {
    lua_State* L = game_->luaState;
    lua_getglobal(L, global.c_str());
    const bool nil = lua_isnil(L, -1);
    lua_pop(L, 1);
    return nil;
}

// Goes through the global "result". A nil result gives -1, the same as a call that returns -1.
double EngineFixture::Call(const std::string& call) {
    Lua("result = " + call);
    return IsNil("result") ? -1 : Number("result");
}

bool EngineFixture::Boolean(const std::string& global) {
    lua_State* L = game_->luaState;
    lua_getglobal(L, global.c_str());
    // Checked by type, because lua_toboolean takes any value but nil and false as true.
    EXPECT_EQ(lua_type(L, -1), LUA_TBOOLEAN) << global << " is not a boolean";
    const bool value = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return value;
}

}  // namespace testing_support
