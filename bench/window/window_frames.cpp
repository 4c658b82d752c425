// The window frame benchmark: whole frames of the scene of scene.h in a real
// 1024 x 768 window, drawn by the engine and by the OpenGL reference, one
// after the other in the same run, for the empty frame and for 100, 500 and
// 1000 sprites. The engine runs as a game runs: the pantomime program in a game
// folder made here, with startup.lua as its start script and a scenario that
// counts the frames. Prints the frame times, their ratios and the cost per
// sprite. It needs a display: scripts/run-frame-bench starts a private Xvfb
// when there is none.
//
//   pantomime_frame_bench [rounds [milliseconds]]
//
// Each program runs `rounds` times per scene (default 3) for `milliseconds`
// (default 2000) after its warm-up; the best round counts, as the machine may
// be busy with other work.
#include "sprite_picture.h"
#include "support/at_file_writer.h"
#include "support/byte_writer.h"
#include "support/plain_image_writer.h"
#include "support/temp_dir.h"
#include "window/scene.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace testing_support;

constexpr int kScenes[] = {0, 100, 500, 1000};
constexpr int kWarmUpFrames = 60;
constexpr int kRunLimitSeconds = 120;
// The goals the engine is held to.
constexpr double kEmptyFrameGoalMs = 1.5;
constexpr double kRatioGoal = 1.5;

struct Timing {
    long frames = 0;
    double ms = 0;
    bool Valid() const { return frames > 0 && ms > 0; }
    double FrameMs() const { return ms / static_cast<double>(frames); }
};

// Runs the program with the arguments in `dir`, with the variables added to
// the environment and standard output and error into files; its exit status,
// or -1 when it could not run or was stopped after the time limit.
int Run(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
        const std::vector<std::pair<std::string, std::string>>& env, const std::string& out, const std::string& err) {
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
        if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr)) _exit(126);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kRunLimitSeconds);
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (done < 0) return -1;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

Timing ReadTiming(const std::string& path) {
    Timing t;
    std::ifstream in(path);
    if (!(in >> t.frames >> t.ms)) return {};
    return t;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first line of the file that starts with `prefix`, or "".
std::string LineStartingWith(const std::string& path, const std::string& prefix) {
    std::istringstream text(ReadText(path));
    for (std::string line; std::getline(text, line);)
        if (line.rfind(prefix, 0) == 0) return line;
    return "";
}

// A game folder: bin/ (the working directory), scripts/startup.lua, and in
// data/ the sprite's atlas and the scene.
struct GameFolder {
    TempDir dir;
    std::string bin, scene;

    bool Make() {
        bin = dir.MakeDir("bin");
        const std::string script = ReadText(PANTOMIME_FRAME_SCRIPT);
        if (script.empty()) return false;
        dir.Write("scripts/startup.lua", script);
        TestPicture picture = SolidPicture(bench_support::kSpriteSide, bench_support::kSpriteSide, 0);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                picture.Set(x, y, bench_support::SpriteTexel(x, y, picture.width, picture.height));
        AtFile atlas;
        atlas.layers = {{"sprite", 1, 1}};
        AtFrame frame;
        frame.width = frame.height = bench_support::kSpriteSide;
        atlas.frames = {frame};
        atlas.textures = {EncodePng(picture)};
        if (!SaveBytes(dir.MakeDir("data") + "/sprite.at30", EncodeAt30(atlas))) return false;
        scene = dir.Path() + "/data/scene.txt";
        return true;
    }
};

double LoadAverage() {
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int milliseconds = argc > 2 ? std::max(100, std::atoi(argv[2])) : 2000;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::printf("Window frame benchmark skipped: no display (scripts/run-frame-bench starts one)\n");
        return 0;
    }
    GameFolder game;
    if (!game.Make()) {
        std::fprintf(stderr, "pantomime_frame_bench: cannot make the game folder\n");
        return 1;
    }
    const std::string logs = game.dir.Path();
    const std::vector<std::pair<std::string, std::string>> engineEnv = {
        {"PANTOMIME_BENCH_OUT", logs + "/engine-frames.txt"},
        {"PANTOMIME_BENCH_MS", std::to_string(milliseconds)},
        {"PANTOMIME_BENCH_WARMUP", std::to_string(kWarmUpFrames)}};
    const std::vector<std::string> referenceArgs = {game.scene, std::to_string(kWarmUpFrames),
                                                    std::to_string(milliseconds)};

    const double loadBefore = LoadAverage();
    constexpr size_t kSceneCount = sizeof kScenes / sizeof kScenes[0];
    Timing engine[kSceneCount], reference[kSceneCount];
    std::string videoLine, glLine;
    for (int round = 0; round < rounds; ++round) {
        for (size_t s = 0; s < kSceneCount; ++s) {
            if (!bench_support::WriteScene(game.scene, bench_support::MixedScene(kScenes[s]))) {
                std::fprintf(stderr, "pantomime_frame_bench: cannot write the scene\n");
                return 1;
            }
            std::remove((logs + "/engine-frames.txt").c_str());
            const int engineStatus = Run(PANTOMIME_ENGINE, {}, game.bin, engineEnv, "/dev/null", logs + "/engine.log");
            const Timing e = ReadTiming(logs + "/engine-frames.txt");
            if (engineStatus != 0 || !e.Valid()) {
                std::fprintf(stderr, "pantomime_frame_bench: the engine gave no frames (status %d):\n%s\n", engineStatus,
                             ReadText(logs + "/engine.log").c_str());
                return 1;
            }
            if (videoLine.empty()) videoLine = LineStartingWith(logs + "/engine.log", "Pantomime: video");
            const int referenceStatus = Run(PANTOMIME_GL_REFERENCE, referenceArgs, logs, {},
                                            logs + "/reference-frames.txt", logs + "/reference.log");
            const Timing r = ReadTiming(logs + "/reference-frames.txt");
            if (referenceStatus != 0 || !r.Valid()) {
                std::fprintf(stderr, "pantomime_frame_bench: the OpenGL reference gave no frames (status %d):\n%s\n",
                             referenceStatus, ReadText(logs + "/reference.log").c_str());
                return 1;
            }
            if (glLine.empty()) glLine = LineStartingWith(logs + "/reference.log", "OpenGL renderer");
            if (!engine[s].Valid() || e.FrameMs() < engine[s].FrameMs()) engine[s] = e;
            if (!reference[s].Valid() || r.FrameMs() < reference[s].FrameMs()) reference[s] = r;
        }
    }

    std::printf("\nFrames in a %d x %d window on display %s, best of %d runs of %d ms each\n", bench_support::kSceneWidth,
                bench_support::kSceneHeight, display, rounds, milliseconds);
    std::printf("(load average %.1f before, %.1f after; %u cores)\n", loadBefore, LoadAverage(),
                std::thread::hardware_concurrency());
    if (!videoLine.empty()) std::printf("%s\n", videoLine.c_str());
    if (!glLine.empty()) std::printf("Reference: %s\n", glLine.c_str());
    std::printf("\n%-14s %11s %11s %11s %11s %8s\n", "scene", "engine ms", "engine fps", "OpenGL ms", "OpenGL fps",
                "ratio");
    bool goals = true;
    for (size_t s = 0; s < kSceneCount; ++s) {
        const double e = engine[s].FrameMs(), r = reference[s].FrameMs();
        const std::string name = kScenes[s] == 0 ? "empty" : std::to_string(kScenes[s]) + " sprites";
        std::printf("%-14s %11.3f %11.1f %11.3f %11.1f %8.2f\n", name.c_str(), e, 1000.0 / e, r, 1000.0 / r, r / e);
        if (kScenes[s] == 0 && e > kEmptyFrameGoalMs) goals = false;
        if (kScenes[s] != 0 && r / e < kRatioGoal) goals = false;
    }
    // Cost per sprite between the sprite counts: equal steps mean linear cost.
    std::printf("\nCost per sprite (us):  %-12s %10s %10s\n", "", "engine", "OpenGL");
    for (size_t s = 2; s < kSceneCount; ++s) {
        const double sprites = kScenes[s] - kScenes[s - 1];
        const std::string step = std::to_string(kScenes[s - 1]) + " to " + std::to_string(kScenes[s]);
        std::printf("                       %-12s %10.2f %10.2f\n", step.c_str(),
                    (engine[s].FrameMs() - engine[s - 1].FrameMs()) * 1000.0 / sprites,
                    (reference[s].FrameMs() - reference[s - 1].FrameMs()) * 1000.0 / sprites);
    }
    std::printf("\nGoals (empty frame at most %.1f ms, at least %.1f x the OpenGL frame rate with sprites): %s\n",
                kEmptyFrameGoalMs, kRatioGoal, goals ? "met" : "NOT met");
    return 0;
}
