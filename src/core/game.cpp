#include "core/game.h"

#include "core/console.h"
#include "core/random_generator.h"
#include "core/scenario.h"
#include "devices/graphic_device.h"
#include "devices/input_device.h"
#include "devices/movie_player.h"
#include "platform/clock/clock.h"
#include "platform/dll/dll.h"
#include "platform/window/window.h"
#include "sound/sound_device.h"

#include <lua.hpp>

#include <cstdio>

namespace {

// Engine key codes the frame loop itself reads.
constexpr int kKeyReturn = 50;
constexpr int kKeyInsert = 70;

// The console draws its glyphs in opaque white.
constexpr uint32_t kConsoleColour = 0xFFFFFFFFu;

// Phase times are differences of the wrapping 32-bit clock, read as signed.
int32_t Elapsed(uint32_t value) { return static_cast<int32_t>(value); }

}  // namespace

CGame::CGame()
    : dlls(std::make_unique<platform::dll::HandleTable>()), moviePlayer(std::make_unique<MoviePlayer>()) {
    randomGenerator = RandomCreate();
}

CGame::~CGame() = default;

void CGame::Init() {
    // Scenarios that the start script creates take frameTime as their wake time;
    // left at 0 they would not be due while the clock reads more than 2^31.
    frameTime = platform::Now();
    quitRequested = false;
    moviePlaying = false;
    graphicDevice = CreateGraphicDevice();
    inputDevice = CreateInputDevice();
    soundDevice = CreateSoundDevice();
    SetGroupLayer("Cursor", 0);
}

void CGame::Run(const std::function<void()>& callback) {
    fps = 0;
    maxFrameTime = 0;
    CreateMovieTexture();
    fps = timePrAni = timeCheckB = timePrCmp = timePrScn = timePrCmpScn = 0;
    timePrCmpSnd = timePrSnd = timeDraw = maxFrameTime = 0;
    uint32_t frameCount = 0;
    uint32_t nextFpsTime = 0;

    ++haltCatchers;
    for (;;) {
        try {
            if (!RunFrame(callback, frameCount, nextFpsTime)) break;
        } catch (const HaltSignal&) {
            pendingException = nullptr;
            halted = true;
        } catch (const std::exception& e) {
            pendingException = nullptr;
            std::fprintf(stderr, "Pantomime: the frame loop ended: %s\n", e.what());
            break;
        } catch (...) {
            pendingException = nullptr;
            std::fprintf(stderr, "Pantomime: the frame loop ended on an unknown exception\n");
            break;
        }
    }
    --haltCatchers;
}

// One frame; false when the loop is to end (a quit request at the top of the
// frame, or Return in a halted game at its end).
bool CGame::RunFrame(const std::function<void()>& callback, uint32_t& frameCount,
                     uint32_t& nextFpsTime) {
    using platform::Now;

    frameTime = Now();
    if (callback) callback();
    if (quitRequested) return false;

    if (!halted && !buttonsLocked) CheckButtons();
    timeCheckB = Elapsed(Now() - frameTime);

    if (!halted) {
        const uint32_t checkB = static_cast<uint32_t>(timeCheckB);
        ProcessAnimations();
        timePrAni = Elapsed(Now() - checkB - frameTime);
        ProcessComposes();
        timePrCmp = Elapsed(Now() - checkB - frameTime - static_cast<uint32_t>(timePrAni));
        ProcessScenarios();
        timePrScn = Elapsed(Now() - checkB - frameTime - static_cast<uint32_t>(timePrCmp) -
                            static_cast<uint32_t>(timePrAni));
        ProcessComposeSounds();
        timePrCmpSnd = Elapsed(Now() - static_cast<uint32_t>(timePrScn) - checkB - frameTime -
                               static_cast<uint32_t>(timePrCmp) - static_cast<uint32_t>(timePrAni));
        ProcessSounds();
        timePrSnd = Elapsed(Now() - frameTime - checkB - static_cast<uint32_t>(timePrAni) -
                            static_cast<uint32_t>(timePrCmp) - static_cast<uint32_t>(timePrScn) -
                            static_cast<uint32_t>(timePrCmpSnd));
        ShiftComposeTimes(Now() - frameTime);
        UpdateMovie();
    }

    if (graphicDevice) graphicDevice->BeginFrame();
    if (!halted) Draw();

    if (consoleEnabled) {
        if (inputDevice && inputDevice->HitCount(kKeyInsert) > 0) consoleVisible = !consoleVisible;
        if (consoleVisible && console) {
            ConsoleInput();
            console->Draw(kConsoleColour);
            DrawStats();
        }
    }

    if (graphicDevice) graphicDevice->EndFrame();
    timeDraw = Elapsed(Now() - frameTime - static_cast<uint32_t>(timePrAni) -
                       static_cast<uint32_t>(timeCheckB) - static_cast<uint32_t>(timePrCmp) -
                       static_cast<uint32_t>(timePrScn) - static_cast<uint32_t>(timePrCmpSnd) -
                       static_cast<uint32_t>(timePrSnd));

    if (inputDevice) inputDevice->Update();

    ++frameCount;
    const uint32_t now = Now();
    if (nextFpsTime < now) {
        fps = static_cast<int32_t>(frameCount);
        frameCount = 0;
        nextFpsTime = now + 1000;
    }

    return !(halted && inputDevice && inputDevice->HitCount(kKeyReturn) > 0);
}

void CGame::FreeAll() {
    // From here on script functions do nothing: the finalizers that run when
    // the state closes would create objects that nothing frees any more.
    shuttingDown = true;
    RandomFree(randomGenerator);
    randomGenerator = nullptr;
    FreeScenarios();
    FreeAniTemplates();
    FreeSoundSamples();
    FreeSoundTemplates();
    FreeXSheets();
    groupLayers.clear();
    FreeAnimations();
    FreeStreamAnimations();
    FreeVirusBoard();
    FreeWalker();
    FreeComposes();
    FreeAniControllers();
    FreeWaveGraph();
}

void CGame::FreeScenarios() {
    while (!scenarios.empty()) {
        Scenario* s = scenarios.front();
        s->KillCascade();
        delete s;
        // A scenario always leaves the list in its destructor; make sure the sweep ends.
        if (!scenarios.empty() && scenarios.front() == s) scenarios.erase(scenarios.begin());
    }
}

void CGame::CloseScript() {
    if (luaState) {
        lua_close(luaState);
        luaState = nullptr;
    }
}

void CGame::ReleaseDevices() {
    ReleaseMovieGraph();
    ReleaseMovieTexture();
    delete console;
    console = nullptr;
    if (soundDevice) {
        soundDevice->Shutdown();
        delete soundDevice;
        soundDevice = nullptr;
    }
    if (inputDevice) {
        inputDevice->Release();
        delete inputDevice;
        inputDevice = nullptr;
    }
    if (graphicDevice) {
        graphicDevice->Shutdown();
        delete graphicDevice;
        graphicDevice = nullptr;
    }
}

void CGame::Error(const char* format, ...) {
    if (!console) return;

    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    lastErrorText = text;

    consoleVisible = true;
    console->AppendText(text);
    if (currentScenario) {
        console->AppendText("Call Stack:\n");
        for (Scenario* s = currentScenario; s; s = s->parent) {
            console->AppendText(s->functionName);
            console->AppendText("\n");
        }
    }
    console->AppendText("\nPress ENTER to close application!\n");

    // After the loop has ended (and before the start script runs) nothing halts.
    if (haltCatchers == 0) return;
    halted = true;
    // A destructor or an unwinding exception must not throw: the next frame is halted anyway.
    if (noThrowDepth > 0 || std::uncaught_exceptions() > 0) return;
    throw HaltSignal{};
}

void CGame::Trace(const char* format, ...) { (void)format; }

void PumpMessages() { platform::window::PumpMessages(); }
