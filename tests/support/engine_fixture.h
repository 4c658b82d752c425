// The engine test fixture: a game folder in a temporary directory (bin/ as the
// working directory, scripts/startup.lua), the manual clock, frames run through
// CGame::Run's per-frame callback, and Lua globals read back.
#pragma once

#include "core/game.h"
#include "platform/clock/clock.h"
#include "support/temp_dir.h"

#include <functional>
#include <string>

namespace testing_support {

class EngineFixture {
public:
    explicit EngineFixture(uint32_t clockStart = 100000);
    // Shuts the game down in the program's order if a test did not.
    ~EngineFixture();
    EngineFixture(const EngineFixture&) = delete;
    EngineFixture& operator=(const EngineFixture&) = delete;

    // Writes scripts/startup.lua.
    void WriteStartup(const std::string& lua);
    // Writes a file relative to the game folder (the parent of bin/).
    std::string WriteFile(const std::string& relativePath, const std::string& contents);
    const std::string& GameDir() const { return dir_.Path(); }

    // CGame::Init and CGame::InitScript (with startup.lua written first when given).
    bool Start();
    bool Start(const std::string& startupLua);

    // Creates the console so that fatal errors report and halt.
    void CreateConsole();
    std::string ConsoleLog() const;

    // Runs frames through CGame::Run until `frames` frames have run, `stop`
    // answers true (asked at the top of each frame) or the game ends by itself.
    // Each frame's callback pumps messages, calls onFrame and then advances the
    // clock by frameStepMs, so the phases of frame i see frameTime + frameStepMs.
    // Returns the number of frames whose callback ran without stopping.
    int RunFrames(int frames, const std::function<bool()>& stop = {});
    // True when the last RunFrames ended because the game asked to quit.
    bool EndedByGame() const { return endedByGame_; }
    std::function<void(int frame)> onFrame;
    uint32_t frameStepMs = 10;

    // Runs Lua on the main state; fails the test on an error.
    void Lua(const std::string& chunk);
    double Number(const std::string& global);
    std::string String(const std::string& global);
    bool IsNil(const std::string& global);
    bool Boolean(const std::string& global);
    // Runs a script call on the main state; its first result, -1 when it gives none.
    double Call(const std::string& call);
    // Whether the console log holds the text.
    bool Reported(const std::string& text) const { return ConsoleLog().find(text) != std::string::npos; }

    CGame& Game() { return *game_; }
    platform::ManualClock& Clock() { return clock_; }

    // FreeAll, CloseScript, ReleaseDevices and delete, as the program ends.
    void Shutdown();

private:
    TempDir dir_;
    std::string savedCwd_;
    platform::ManualClock clock_;
    CGame* game_ = nullptr;
    bool endedByGame_ = false;
    bool quitSetByFixture_ = false;
};

}  // namespace testing_support
