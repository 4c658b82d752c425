// The game of the hostile-argument sweeps over the script functions (the sweep
// test and the script call fuzz harness): its data files, a few real objects of
// every kind, remade by name whenever a call took them away, and, in Lua, a
// pool of hostile argument values and one plausible call per script function
// whose arguments the sweeps replace one by one.
#pragma once

#include <functional>
#include <string>
#include <vector>

class CGame;

namespace testing_support {

// Writes the data files below gameDir/data (gameDir is the parent of bin/).
// False, with the reason, when one of them cannot be made.
bool WriteHostileGameData(const std::string& gameDir, std::string* why = nullptr);

// The start script: opens the devices on a small screen, makes the search
// directory and the objects, and defines
//   HOSTILE_POOL[1..HOSTILE_POOL_N]  the hostile values (nil among them),
//   HOSTILE_BASES[name]              the plausible calls of a function (lists
//                                    with their count in `n`),
//   hostile_add(name, n, ...)        a call from pool indices (0: the first
//                                    base call's argument there), its number,
//   hostile_sweep(name)              adds the sweep of one function: no
//                                    arguments, each base, each base with one
//                                    position replaced by each pool value, and
//                                    each pool value in every position,
//   hostile_run(i)                   the scenario that makes call i, first
//                                    setting HOSTILE_STARTED[i].
std::string HostileStartScript();

// Lua that remakes the objects of the sweep that are gone now ("" when none is).
std::string MissingObjectsLua(CGame& game);

// Runs the calls of a game started with HostileStartScript.
class HostileCalls {
public:
    // `runFrame` runs one frame of the game's frame loop.
    HostileCalls(CGame& game, std::function<void()> runFrame);

    // The number of calls made so far, the function and a readable form of call i.
    int Count();
    std::string NameOf(int i);
    std::string Describe(int i);

    // Remakes what is missing.
    void Remake();
    // Runs the calls, each from a scenario of its own, in the frames that
    // follow. Whatever they left waiting goes afterwards, a halt is taken back
    // so that the next calls run, and the devices are opened again as the game
    // opened them after a call to setGraphics. Returns the calls that did not
    // start (a call of the batch killed their scenarios).
    std::vector<int> RunBatch(const std::vector<int>& batch);

    // The frames that ended in a halt.
    int halts = 0;

private:
    bool Started(int i);

    CGame& game_;
    std::function<void()> runFrame_;
};

}  // namespace testing_support
