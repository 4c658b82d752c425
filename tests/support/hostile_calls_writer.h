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
//   hostile_base_count(name)         the argument count of its first base,
//   hostile_sweep(name)              adds the sweep of one function: no
//                                    arguments, each base, each base with one
//                                    position replaced by each pool value, and
//                                    each pool value in every position,
//   hostile_may_end_loop(i)          whether call i may end the frame loop,
//   hostile_run(i)                   the scenario that makes call i, first
//                                    setting HOSTILE_STARTED[i].
std::string HostileStartScript();

// Removes what the calls wrote into the game folder (screenshots, named by
// their arguments): such a file that is then named as a sound is no sound,
// which the audio library refuses by ending the frame loop.
void RemoveWrittenFiles(const std::string& gameDir);

// Lua that remakes the objects of the sweep that are gone now ("" when none is).
std::string MissingObjectsLua(CGame& game);

// Runs the calls of a game started with HostileStartScript.
class HostileCalls {
public:
    // `runFrame` runs one frame of the game's frame loop; true when the loop
    // ended by itself instead of at the runner's request.
    HostileCalls(CGame& game, std::function<bool()> runFrame);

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
    // The first call of each batch whose frame loop ended on an exception (a
    // frame loop that ends while the game asked for no end is the game gone),
    // but for the batches with a call that may end it (hostile_may_end_loop).
    std::vector<int> loopEnds;

private:
    bool Started(int i);
    bool MayEndLoop(const std::vector<int>& batch);

    CGame& game_;
    std::function<bool()> runFrame_;
};

}  // namespace testing_support
