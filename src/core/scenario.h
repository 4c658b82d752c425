// Scenario: one Lua function of the scripts running as a coroutine of the main
// state, with typed start arguments, a repeat count, an instance name and a
// parent. The scenario pass resumes those that are due.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct lua_State;

class Scenario {
public:
    // Appends itself to the game's scenarios; the parent is the current
    // scenario, which waits for this one when `blocksParent` is set.
    Scenario(const std::string& functionName, bool blocksParent, int32_t repeats);
    // Unregisters, releases a blocked parent and orphans every link to it.
    ~Scenario();
    Scenario(const Scenario&) = delete;
    Scenario& operator=(const Scenario&) = delete;

    // The entry `index` of a kind's argument list, grown on demand.
    bool& ArgBool(size_t index);
    double& ArgDouble(size_t index);
    int32_t& ArgLong(size_t index);
    std::string& ArgString(size_t index);

    // Resumes the coroutine, or starts a new run. May destroy this scenario
    // (a script that kills itself); the caller learns it from
    // CGame::scenarioKilledInResume.
    void Resume();
    // Called after a resume the scenario survived: true when it is to be destroyed.
    bool Finish(uint32_t now);
    // Deletes the animations, child scenarios and sound samples it created and
    // stops the compositions it plays. The scenario itself stays.
    void KillCascade();

    bool ran = false;
    uint32_t wakeTime = 0;
    std::string name;
    std::string functionName;
    Scenario* parent = nullptr;
    lua_State* thread = nullptr;
    bool waiting = false;
    bool groupPaused = false;
    int32_t repeats = 0;
    bool blocksParent = false;
    std::deque<bool> boolArgs;  // a deque, so ArgBool can hand out a real reference
    std::vector<double> doubleArgs;
    std::vector<int32_t> longArgs;
    std::vector<std::string> stringArgs;
    std::vector<char> signature;

private:
    // Both may destroy the scenario (a script, a finalizer or a metamethod
    // that kills it) and touch nothing of it once it is gone: StartRun learns
    // it from `alive`, which the destructor clears.
    void StartRun(const bool& alive);
    void ContinueRun();
    void DropThread();

    // Registry reference that keeps the coroutine from the collector.
    int threadRef_ = -2;  // LUA_NOREF
    // While the scenario is being resumed: cleared by the destructor.
    bool* alive_ = nullptr;
};
