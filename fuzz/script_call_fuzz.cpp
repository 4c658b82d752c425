// Fuzzes the script functions with hostile arguments on one open game: the
// input is a short sequence of calls, each a function of the master list and
// its arguments, every one either the function's plausible argument at that
// position or a value of the hostile pool (non-finite and out-of-range
// numbers, printf directives, a 100 KB text, embedded NULs, path tricks,
// tables, functions, booleans, coroutines, the names of the game's objects).
// The calls run from scenarios in the game's frames, as in the script sweep
// test; a fatal report halts the frame and is taken back. Before each input
// the objects the last one made are taken away and the game's own are made
// again, so an input runs the same on its own.
#include "fuzz_support.h"

#include "compose/compose.h"
#include "core/console.h"
#include "core/game.h"
#include "core/lua_entry.h"
#include "core/script_registry.h"
#include "platform/audio/manual_sink.h"
#include "platform/clock/clock.h"
#include "resources/stream_animation.h"
#include "sound/dx_sound.h"
#include "support/hostile_calls_writer.h"
#include "support/temp_dir.h"

#include <lua.hpp>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// At most this many calls an input.
constexpr size_t kMaxCalls = 6;
// The widest call of any function.
constexpr int kMaxArguments = 26;

class ScriptGame {
public:
    ScriptGame() {
        // No print scheduler: GetPrinter finds none and PrintRect prints nothing.
        ::setenv("CUPS_SERVER", "/nonexistent/pantomime-fuzz.sock", 1);
        ::unsetenv("LPDEST");
        ::unsetenv("PRINTER");
        dir_.MakeDir("bin");
        dir_.Write("scripts/startup.lua", testing_support::HostileStartScript());
        if (!testing_support::WriteHostileGameData(dir_.Path())) std::abort();
        if (::chdir((dir_.Path() + "/bin").c_str()) != 0) std::abort();

        fuzz_support::OpenGameWithGraphics();
        CGame& game = CGame::Instance();
        delete game.soundDevice;
        game.soundDevice = new CDxSoundDevice(Snd::AudioManager::AudioThread::ByHand);
        if (!game.InitScript() || !game.console) std::abort();
        calls_.Remake();
        for (std::string_view name : ScriptFunctionNames()) names_.emplace_back(name);
    }

    void Run(const uint8_t* data, size_t size) {
        Reset();
        CGame& game = CGame::Instance();
        std::vector<int> batch;
        size_t at = 0;
        while (at + 2 <= size && batch.size() < kMaxCalls) {
            const std::string& name = names_[data[at] % names_.size()];
            const uint8_t shape = data[at + 1];
            at += 2;
            // Mostly the base call's count, at times one more, or any count.
            const int baseCount = BaseCount(name);
            int count = baseCount;
            if (shape >= 224) count = shape % (kMaxArguments + 1);
            else if (shape >= 192) count = baseCount + 1;
            std::string lua = "HOSTILE_LAST = hostile_add('" + name + "', " + std::to_string(count);
            for (int i = 0; i < count; ++i) {
                const uint8_t pick = at < size ? data[at++] : 0;
                // Mostly the base's own argument, so that the calls reach past their checks.
                const int k = pick < 160 ? 0 : (pick - 160) % PoolSize() + 1;
                lua += ", " + std::to_string(k);
            }
            game.DoString(lua + ")");
            batch.push_back(Number("HOSTILE_LAST"));
        }
        calls_.RunBatch(batch);
        // The frame loop ended on an exception: the game would be gone.
        if (!calls_.loopEnds.empty()) std::abort();
    }

private:
    // Takes away what the last input made, and the reports it left, then
    // makes the game's objects again.
    void Reset() {
        CGame& game = CGame::Instance();
        game.DoString("HOSTILE_CALLS = {} HOSTILE_STARTED = {} "
                      "killAni('') killAniTemplate('') killSnd('') killSndTemplate('') killXSheet('') "
                      "killAniController('') killGroupLayer('') stopMovie() killWalker() unloadWaveGraph() "
                      "setCursorVisible(true) globalButtonsUnlock() SetGlobalCmpVolume(1) setSoundVolume(1)");
        while (!game.composes.empty()) {
            CCompose* c = game.composes.back();
            game.composes.pop_back();
            delete c;
        }
        // Streamed animations stay until shutdown (or their creator's kill
        // cascade): all go but the game's own, whose two textures are dear to make.
        bool kept = false;
        for (size_t i = game.streamAnimations.size(); i-- > 0;) {
            if (i >= game.streamAnimations.size()) continue;
            CStreamAnimation* a = game.streamAnimations[i];
            if (a->name == "door" && !kept) {
                kept = true;
                continue;
            }
            delete a;
        }
        testing_support::RemoveWrittenFiles(dir_.Path());
        game.searchPaths.clear();
        game.lastFoundDir.clear();
        game.ClearConsole();
        game.consoleVisible = false;
        game.halted = false;
        game.quitRequested = false;
        lua_entry::Collect(game.luaState, LUA_GCCOLLECT, 0);
        calls_.Remake();
    }

    // One frame; true when the loop ended by itself.
    bool RunFrame() {
        CGame& game = CGame::Instance();
        int ran = 0;
        bool stopped = false;
        game.Run([&] {
            if (ran++ >= 1) {
                stopped = !game.quitRequested;
                game.quitRequested = true;
                return;
            }
            PumpMessages();
            clock_.Advance(10);
        });
        return !stopped;
    }

    double Number(const char* global) {
        lua_State* L = CGame::Instance().luaState;
        lua_getglobal(L, global);
        const double value = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return value;
    }

    int BaseCount(const std::string& name) {
        CGame::Instance().DoString("HOSTILE_COUNT = hostile_base_count('" + name + "')");
        return static_cast<int>(Number("HOSTILE_COUNT"));
    }

    int PoolSize() { return static_cast<int>(Number("HOSTILE_POOL_N")); }

    platform::audio::ManualSink sink_;
    platform::ManualClock clock_{100000};
    testing_support::TempDir dir_;
    testing_support::HostileCalls calls_{CGame::Instance(), [this] { return RunFrame(); }};
    std::vector<std::string> names_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ScriptGame* game = new ScriptGame;
    game->Run(data, size);
    return 0;
}
