/*
 * Script functions that take their arguments from the Lua stack and, setTimer apart, push one
 * result. Most of them work on state of the single CGame object: the search directories, the timer
 * slots, the random numbers and the library table. A library is used in order: loadDll gives the
 * handle that callDllFunction and closeDll take. setTimer stores a start time that getTimer later
 * subtracts from the clock. A file listing goes back as Lua source text that assigns FilesNum and
 * FilesList, so the script has to run that text to get the values.
 */
#include "core/utility_script.h"

#include "core/game.h"
#include "core/script_args.h"
#include "platform/clock/clock.h"
#include "platform/dll/dll.h"
#include "platform/fs/fs.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int32_t kFirstTimer = 1;
constexpr int32_t kLastTimer = 99;
constexpr int32_t kSortByName = 1;

// A name as a single-quoted Lua string literal: a quote, a back-slash or a
// control character in a file name can never turn into code.
std::string QuotedLuaString(const std::string& text) {
    std::string out = "'";
    // Read as unsigned, so a byte from 0x80 up is copied as it is. As a negative char it would
    // pass the test for values below 0x20 and be escaped.
    for (unsigned char c : text) {
        if (c == '\'' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char escape[8];
            // Three digits at all times, because Lua reads up to three after the back-slash: a tab
            // followed by "1" becomes \0091, which is read as \009 and then "1".
            std::snprintf(escape, sizeof escape, "\\%03u", static_cast<unsigned>(c));
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "'";
}

// Appends "/" when missing, then lower-cases ASCII letters. Back-slashes stay.
std::string NormalisedDirectory(std::string text) {
    // addPath and killPath both come through here, so "Data" and "data/" name the same entry,
    // "data/".
    if (text.empty() || text.back() != '/') text += '/';
    return script_args::LowerAscii(std::move(text));
}

}  // namespace

std::string FileListSource(const std::string& directory, const std::string& mask, int32_t sortMode) {
    if (!platform::fs::IsDirectory(directory)) return "FilesNum = 0 FilesList = {}";
    std::vector<platform::fs::DirEntry> entries;
    if (!platform::fs::ListDirectory(directory, mask, entries)) return "FilesNum = 0 FilesList = {}";
    if (entries.empty()) return "FilesNum = 0 FilesList = {} ";
    if (sortMode == kSortByName) {
        // Descending order: "b" comes before "a". Any mode other than 1 puts the newest file
        // first, and files with equal times keep the order of the listing.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto& a, const auto& b) { return a.name > b.name; });
    } else {
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto& a, const auto& b) { return a.writeTimeNs > b.writeTimeNs; });
    }
    std::string text = "FilesNum = " + std::to_string(entries.size()) + " FilesList = {} ";
    // Indexes start at 0: three files fill FilesList[0] to FilesList[2], so a script must loop
    // from 0 to FilesNum - 1.
    for (size_t i = 0; i < entries.size(); ++i)
        text += "FilesList[" + std::to_string(i) + "] = " + QuotedLuaString(entries[i].name) + " ";
    return text;
}

namespace scripts {

int getFileListInDir(lua_State* L) {
    const std::string directory = script_args::String(L, 1);
    const std::string mask = script_args::String(L, 2);
    const int32_t sortMode = script_args::Int(L, 3);
    const std::string text = FileListSource(directory, mask, sortMode);
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int addPath(lua_State* L) {
    CGame& game = CGame::Instance();
    const std::string text = script_args::String(L, -1);
    if (!text.empty()) {
        const std::string dir = NormalisedDirectory(text);
        // A directory already in the list keeps its place; a new one goes to the end.
        if (std::find(game.searchPaths.begin(), game.searchPaths.end(), dir) == game.searchPaths.end())
            game.searchPaths.push_back(dir);
    }
    lua_pushnumber(L, 0);
    return 1;
}

int killPath(lua_State* L) {
    CGame& game = CGame::Instance();
    const std::string text = script_args::String(L, -1);
    if (!text.empty()) {
        const std::string dir = NormalisedDirectory(text);
        auto found = std::find(game.searchPaths.begin(), game.searchPaths.end(), dir);
        if (found != game.searchPaths.end()) game.searchPaths.erase(found);
    }
    lua_pushnumber(L, 0);
    return 1;
}

int clearPath(lua_State* L) {
    // Forgets the last directory found; the list in searchPaths is left as it is.
    CGame::Instance().lastFoundDir.clear();
    lua_pushnumber(L, 0);
    return 1;
}

int random(lua_State* L) {
    const int32_t lo = script_args::Int(L, 1);
    const int32_t hi = script_args::Int(L, 2);
    lua_pushnumber(L, CGame::Instance().Random(lo, hi));
    return 1;
}

int loadDll(lua_State* L) {
    const std::string name = script_args::String(L, -1);
    lua_pushnumber(L, CGame::Instance().dlls->Open(name));
    return 1;
}

int closeDll(lua_State* L) {
    const int32_t handle = script_args::Int(L, -1);
    lua_pushnumber(L, CGame::Instance().dlls->Close(handle) ? 1 : 0);
    return 1;
}

int callDllFunction(lua_State* L) {
    CGame& game = CGame::Instance();
    const int32_t handle = script_args::Int(L, 1);
    const std::string name = script_args::String(L, 3);
    const std::string signature = script_args::String(L, 4);
    // The first character of the signature is the result kind and the rest are arguments: "iis"
    // has two. Nothing is subtracted for an empty signature, as 0 - 1 would wrap to a huge size.
    if (signature.size() - (signature.empty() ? 0 : 1) > platform::dll::kMaxArguments) {
        lua_pushnumber(L, 0);
        return 1;
    }
    // The arguments first: converting a number to a text may collect, and a
    // finalizer may close the library. Texts stay in their script values for
    // the duration of the call.
    std::vector<intptr_t> arguments;
    // Argument values start at stack index 5. Only 'i' and 's' use one up; any other kind passes 0
    // and leaves the index alone.
    int next = 5;
    for (size_t i = 1; i < signature.size(); ++i) {
        const char kind = signature[i];
        if (kind == 'i') {
            arguments.push_back(script_args::Int(L, next++));
        } else if (kind == 's') {
            // A value that is neither a text nor a number is passed as a null pointer.
            const char* text = lua_isstring(L, next) ? lua_tostring(L, next) : nullptr;
            ++next;
            arguments.push_back(reinterpret_cast<intptr_t>(text));
        } else {
            arguments.push_back(0);
        }
    }
    void* function = game.dlls->Find(handle, name);
    if (!function) {
        lua_pushnumber(L, 0);
        return 1;
    }
    const intptr_t result = platform::dll::Call(function, arguments);
    const char resultKind = signature.empty() ? '\0' : signature[0];
    if (resultKind == 'i') {
        // Keeps the low 32 bits and reads them as signed, so 0xFFFFFFFF arrives in the script as
        // -1.
        lua_pushnumber(L, static_cast<int32_t>(static_cast<uint32_t>(result)));
        return 1;
    }
    if (resultKind == 's') {
        const char* text = reinterpret_cast<const char*>(result);
        if (text)
            lua_pushstring(L, text);
        else
            lua_pushnil(L);
        return 1;
    }
    // No result type: the script receives the call's own last argument.
    return 1;
}

int setTimer(lua_State* L) {
    CGame& game = CGame::Instance();
    const int32_t n = script_args::Int(L, 1);
    if (n >= kFirstTimer && n <= kLastTimer) {
        // Timer n lives in slot n - 1. The list grows on demand: setting timer 5 first makes five
        // slots, the other four holding 0.
        if (game.scriptTimers.size() < static_cast<size_t>(n)) game.scriptTimers.resize(n, 0);
        game.scriptTimers[n - 1] = platform::Now();
    }
    return 0;
}

int getTimer(lua_State* L) {
    CGame& game = CGame::Instance();
    const int32_t n = script_args::Int(L, 1);
    if (n < kFirstTimer || n > kLastTimer) {
        lua_pushnumber(L, -1);
        return 1;
    }
    // A timer that was never set counts from 0, so the script gets the clock's own value.
    const uint32_t start =
        static_cast<size_t>(n) <= game.scriptTimers.size() ? game.scriptTimers[n - 1] : 0;
    lua_pushnumber(L, static_cast<int32_t>(platform::Now() - start));
    return 1;
}

}  // namespace scripts
