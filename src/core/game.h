// CGame: the one game object. It owns the devices, the console, the Lua state,
// the frame clock and the flags that steer the frame loop, the statistics of the
// last frame and every registry of game objects.
//
// The class is declared here once; its methods are defined in the folder of the
// subsystem they belong to (CGame::ProcessAnimations in src/animation, ...).
#pragma once

#include "core/singleton.h"

#include <cstdarg>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct lua_State;

struct RandomGenerator;
class VGraphicDevice;
class VInputDevice;
class CSoundDevice;
class CConsole;
class ImageContainer;
class AniTemplate;
class CAnimation;
class CStreamAnimation;
class XSheet;
class XSheet20;
class AniController;
class CCompose;
class SoundContainer;
class SoundTemplate;
class SoundSample;
class Scenario;
class Walker;
class WaveGraph;
class VirusBoard;
class MoviePlayer;
namespace platform::dll {
class HandleTable;
}

// Thrown by CGame::Error to unwind to the frame loop (or the start script) once
// the game has halted. It carries nothing: the report is already in the console.
struct HaltSignal {};

class CGame : public Singleton<CGame> {
public:
    CGame();
    ~CGame() override;

    // ---- Life cycle and the frame loop ----
    void Init();
    // Creates (or, given one, adopts) the Lua state, registers the script
    // functions and runs the start script. True when it ran to its end.
    bool InitScript(lua_State* state = nullptr);
    // The frame loop; `callback` runs once per frame right after the clock is read.
    void Run(const std::function<void()>& callback);
    void FreeAll();
    void CloseScript();
    void ReleaseDevices();

    // The fatal-error report (printf-style). Silent until the console exists;
    // then it reports, sets `halted` and throws HaltSignal, unless no one is
    // there to catch it, a destructor is running or an exception is unwinding,
    // in which case it records the report and returns.
    [[gnu::format(printf, 2, 3)]] void Error(const char* format, ...);
    // A trace hook with Error's arguments; it discards its text.
    [[gnu::format(printf, 2, 3)]] void Trace(const char* format, ...);

    // ---- Lua host ----
    // Runs a chunk on the main state; errors are ignored and the stack is left as found.
    void DoString(const std::string& text);
    // Runs a line typed into the console as a chunk on the main state, named
    // after the line, with ERRORMESSAGE as its message handler; errors are
    // ignored and the stack is left as found.
    void RunConsoleLine(const std::string& line);

    // ---- Registries and lookups ----
    AniTemplate* FindAniTemplate(const std::string& name);
    CAnimation* FindAnimation(const std::string& name, bool skipComposeAnimations);
    bool SetGroupLayer(const std::string& groupName, int32_t layer);
    void SetGroupPause(const std::string& groupText, bool pause);
    // Whether group pause's text names an object of this name: "#ALL", or the
    // text anywhere in the name (an empty text is in every name).
    static bool GroupTextMatches(const std::string& groupText, const std::string& name);
    int IsXSheet20File(const std::string& fileName);
    // The one file-resolution rule of every data-file loader: lastFoundDir + name,
    // then each search directory + name; the winning directory becomes
    // lastFoundDir. Returns the path the loader should open (the last candidate
    // tried when none opens).
    std::string ResolveDataFile(const std::string& name);

    // ---- Scenarios ----
    void ProcessScenarios();

    // ---- Console ----
    bool CreateConsole();
    void ShowConsole(bool visible);
    void ClearConsole();
    void EnableConsole(bool enable);
    // The console keyboard, once a frame while the console shows.
    void ConsoleInput();
    // The statistics overlay: the last frame's phase times and registry sizes.
    void DrawStats();

    // ---- Random numbers: lo to hi inclusive ----
    int32_t Random(int32_t lo, int32_t hi);

    // ---- The passes of the frame loop (each defined by its subsystem) ----
    void CheckButtons();
    void ProcessAnimations();
    void ProcessComposes();
    // Moves and steps one composition to `now` (ms), running its frame scripts.
    void ProcessCompose(CCompose* compose, uint32_t now);
    void ProcessComposeSounds();
    void ProcessSounds();
    void ShiftComposeTimes(uint32_t elapsed);
    void UpdateMovie();
    void Draw();
    // The draw pass's draws of one animation (defined with the draw pass).
    void DrawSingleAni(CAnimation& animation, int32_t alpha);
    void DrawXSheetAni(CAnimation& animation, int32_t alpha);
    void DrawXSheet20Ani(CAnimation& animation, int32_t alpha);
    void DrawAtlasFrame(CAnimation& animation, int32_t alpha, int32_t frame, int32_t x, int32_t y);
    void DrawAtlasFrameTransformed(CAnimation& animation, int32_t alpha, int32_t frame);
    void DrawImageFrame(CAnimation& animation, int32_t alpha, int32_t frame, int32_t x, int32_t y);

    // ---- Movie (defined by the movie player) ----
    // Stops a movie that plays, then plays `fileName` (loops 0: endless) at
    // the draw pass's `layer`, at (x, y) in the given size (0: its own).
    void PlayMovie(const std::string& fileName, bool wait, int32_t loops, int32_t layer, int32_t x, int32_t y,
                   int32_t width, int32_t height, int32_t alpha);
    // Ends the movie that plays and releases its waiting scenario.
    void StopMovie();
    void CreateMovieTexture();
    void ReleaseMovieGraph();
    void ReleaseMovieTexture();
    // Draws the movie while one plays; the draw pass calls it at the movie's layer.
    void DrawMovie();
    // Where the draw pass draws the movie: after that layer (0 up), -1 after
    // all layers, -2 above the cursor; any other value draws none.
    int32_t MovieLayer();
    // Around a reset of a lost graphics device while a movie plays.
    void PauseMovie();
    void ResumeMovie();

    // ---- What other subsystems do for the core when a scenario goes ----
    // Deletes the animations (grid and streamed) / sound samples whose creator
    // is `s`, stops the compositions `s` plays (the kill cascade).
    void DeleteAnimationsCreatedBy(Scenario* s);
    void DeleteSoundSamplesCreatedBy(Scenario* s);
    void StopComposesPlayedBy(Scenario* s);
    // Clears every link to `s` held by animations, sound samples and compositions.
    void ForgetScenarioInAnimations(Scenario* s);
    void ForgetScenarioInSoundSamples(Scenario* s);
    void ForgetScenarioInComposes(Scenario* s);
    // Group pause of animations and sound samples (scenarios are paused by the core).
    void PauseAnimationGroup(const std::string& groupText, bool pause, uint32_t now);
    void PauseSoundSampleGroup(const std::string& groupText, bool pause);

    // ---- Figures of the memory report, each defined by the owner of the objects ----
    // Bytes of the textures of every image container / of every loaded sound.
    uint64_t LoadedTextureBytes();
    uint64_t LoadedSoundBytes();

    // ---- Shutdown sweeps of FreeAll, each defined by the owner of its objects ----
    void FreeAniTemplates();
    void FreeSoundSamples();
    void FreeSoundTemplates();
    void FreeXSheets();
    void FreeAnimations();
    void FreeStreamAnimations();
    void FreeVirusBoard();
    void FreeWalker();
    void FreeComposes();
    void FreeAniControllers();
    void FreeWaveGraph();

    // ---- Members of the design, in its order ----
    RandomGenerator* randomGenerator = nullptr;
    int32_t fps = 0;
    int32_t timePrAni = 0;
    int32_t timeCheckB = 0;
    int32_t timePrCmp = 0;
    int32_t timePrScn = 0;
    int32_t timePrCmpScn = 0;
    int32_t timePrCmpSnd = 0;
    int32_t timePrSnd = 0;
    int32_t timeDraw = 0;
    int32_t maxFrameTime = 0;
    std::vector<uint32_t> scriptTimers;
    int32_t cursorHitByShape = 0;
    int32_t cursorHitFrame = 0;
    int32_t cursorOffsetX = 0;
    int32_t cursorOffsetY = 0;
    bool buttonsLocked = false;
    float globalComposeVolume = 1.0f;
    std::vector<std::string> searchPaths;
    std::string lastFoundDir;
    VGraphicDevice* graphicDevice = nullptr;
    VInputDevice* inputDevice = nullptr;
    CSoundDevice* soundDevice = nullptr;
    CConsole* console = nullptr;
    bool consoleEnabled = false;
    bool consoleVisible = false;
    std::vector<ImageContainer*> imageContainers;
    std::unordered_map<std::string, AniTemplate*> aniTemplates;
    // Group layer -> layer -> animations in insertion order; [0][0][0] is the cursor.
    std::vector<std::vector<std::vector<CAnimation*>>> aniLayers;
    std::map<std::string, int32_t> groupLayers;
    std::vector<XSheet*> xSheets;
    std::vector<XSheet20*> xSheets20;
    std::vector<AniController*> aniControllers;
    std::vector<CCompose*> composes;
    std::vector<SoundContainer*> soundContainers;
    std::vector<SoundTemplate*> soundTemplates;
    std::vector<SoundSample*> soundSamples;
    std::vector<Scenario*> scenarios;
    std::string currentComposeName;
    Walker* walker = nullptr;
    WaveGraph* waveGraph = nullptr;
    VirusBoard* virusBoard = nullptr;
    lua_State* luaState = nullptr;
    bool halted = false;
    bool quitRequested = false;
    uint32_t frameTime = 0;
    Scenario* movieWaiter = nullptr;
    bool moviePlaying = false;
    int32_t movieLoops = 0;
    Scenario* currentScenario = nullptr;
    bool scenarioKilledInResume = false;

    // ---- Engine bookkeeping beyond the design's members ----
    // The exception a script function raised while Lua was running it; every
    // engine entry into Lua re-raises it once the call returns (core/lua_entry.h).
    std::exception_ptr pendingException;
    // The Lua states the engine's entries are running, innermost last.
    std::vector<lua_State*> luaEntries;
    // Set when FreeAll begins: script functions then do nothing (finalizers run
    // while the state closes).
    bool shuttingDown = false;
    // Depth of the places that catch HaltSignal (the frame loop, the start script).
    int haltCatchers = 0;
    // Depth of code that must not throw (destructors reporting through Error).
    int noThrowDepth = 0;
    // The text of the last fatal-error report (for the start script's message box).
    std::string lastErrorText;
    // Animations that entered no slot list of the grid (no group matches their
    // template, or their GroupLayer is 0): never advanced, drawn or found, but
    // owned here so that they go with their template or at shutdown.
    std::vector<CAnimation*> unplacedAnimations;
    // The streamed animations, in creation order: nothing plays or draws them,
    // but each holds its textures and data file until its creator's kill
    // cascade or shutdown.
    std::vector<CStreamAnimation*> streamAnimations;
    // The libraries the scripts loaded, by the handles they were given.
    std::unique_ptr<platform::dll::HandleTable> dlls;
    // The movie player: its parameters, texture and graph.
    std::unique_ptr<MoviePlayer> moviePlayer;

private:
    void FreeScenarios();
    bool RunFrame(const std::function<void()>& callback, uint32_t& frameCount,
                  uint32_t& nextFpsTime);
};

// While one of these lives, CGame::Error records its report and returns instead
// of throwing: destructors that report through Error hold one.
class NoThrowScope {
public:
    NoThrowScope() { ++CGame::Instance().noThrowDepth; }
    ~NoThrowScope() { --CGame::Instance().noThrowDepth; }
    NoThrowScope(const NoThrowScope&) = delete;
    NoThrowScope& operator=(const NoThrowScope&) = delete;
};

// The program's message pump: drains the window messages once (the frame
// loop's per-frame callback in the real program).
void PumpMessages();
