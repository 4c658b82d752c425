#include "core/system_script.h"

#include "core/console.h"
#include "core/game.h"
#include "core/lua_entry.h"
#include "core/script_args.h"
#include "devices/graphic_device.h"
#include "devices/input_device.h"
#include "platform/sys/sys.h"
#include "sound/sound_device.h"

#include <string>

namespace {

// An icon argument that is not a string is passed as none.
const char* OptionalText(lua_State* L, int index, std::string& storage) {
    if (lua_type(L, index) != LUA_TSTRING) return nullptr;
    storage = script_args::String(L, index);
    return storage.c_str();
}

}  // namespace

namespace scripts {

int setGraphics(lua_State* L) {
    CGame& game = CGame::Instance();
    const bool fullscreen = script_args::Flag(L, 1);
    const int32_t width = script_args::Int(L, 2);
    const int32_t height = script_args::Int(L, 3);
    const bool nativeMode = script_args::Flag(L, 4);
    const std::string title = script_args::String(L, 5);
    std::string iconStorage, smallIconStorage;
    const char* iconFile = OptionalText(L, 6, iconStorage);
    const char* smallIconFile = OptionalText(L, 7, smallIconStorage);

    // A second call shuts the open device down in the graphics device's init:
    // the console's font, which lives on that device, goes first.
    if (game.console) game.console->ReleaseFont();
    // Each device opens only after the one before it did.
    bool ok = game.graphicDevice &&
              game.graphicDevice->Init(width, height, fullscreen, nativeMode, title.c_str(), smallIconFile, iconFile);
    ok = ok && game.inputDevice && game.inputDevice->Init();
    ok = ok && game.soundDevice && game.soundDevice->Init();
    ok = ok && game.CreateConsole();
    if (!ok) game.quitRequested = true;
    lua_pushnumber(L, ok ? 1 : 0);
    return 1;
}

int activateConsole(lua_State* L) {
    CGame::Instance().EnableConsole(script_args::Flag(L, -1));
    lua_pushnumber(L, 0);
    return 1;
}

int showConsole(lua_State* L) {
    CGame::Instance().ShowConsole(script_args::Flag(L, -1));
    return 0;
}

int cls(lua_State*) {
    CGame::Instance().ClearConsole();
    return 0;
}

int print(lua_State* L) {
    CGame& game = CGame::Instance();
    // Without a console nothing happens: the values are not even converted.
    if (!game.console) return 0;
    const int n = lua_gettop(L);
    std::string line;
    lua_getfield(L, LUA_GLOBALSINDEX, "tostring");  // looked up once per call
    for (int i = 1; i <= n; ++i) {
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);  // unprotected, as a script's own call would be
        if (i > 1) line += '\t';
        // A tostring that gives neither a string nor a number prints nothing for that value.
        if (lua_isstring(L, -1)) {
            size_t length = 0;
            const char* text = lua_tolstring(L, -1, &length);
            line.append(text, length);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    line += '\n';
    game.console->AppendText(line);
    return 0;
}

int memrep(lua_State* L) {
    CGame& game = CGame::Instance();
    if (!game.console) return 0;
    const uint64_t processKb = platform::sys::ResidentMemoryBytes() >> 10;
    const int luaKb = lua_gc(game.luaState ? game.luaState : L, LUA_GCCOUNT, 0);
    const uint64_t texturesKb = game.LoadedTextureBytes() >> 10;
    const uint64_t soundsKb = game.LoadedSoundBytes() >> 10;
    game.console->AppendText("Total process Memory : " + std::to_string(processKb) + "\n" +
                             "Lua memory : " + std::to_string(luaKb) + "\n" +
                             "Loaded Textures memory : " + std::to_string(texturesKb) + "\n" +
                             "Loaded Sounds memory : " + std::to_string(soundsKb));
    return 0;
}

int finishGame(lua_State* L) {
    CGame::Instance().quitRequested = true;
    lua_pushnumber(L, 0);
    return 1;
}

int CallGC(lua_State* L) {
    // On the calling state: the finalizers the collection runs are then inside
    // the caller's own protected call. The collection restarts the automatic
    // collector; it is stopped again on every path.
    lua_entry::CollectorStop stop(L);
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}

int globalButtonsLock(lua_State*) {
    CGame::Instance().buttonsLocked = true;
    return 0;
}

int globalButtonsUnlock(lua_State*) {
    CGame::Instance().buttonsLocked = false;
    return 0;
}

int selectNext(lua_State*) { return 0; }

}  // namespace scripts
