// Writes the demo's composition: three balls of the demo's atlas circling
// about the composition's position in twelve frames of 100 ms, with a sound
// column that bounces twice a turn and a frame script that counts the turns.
#include "support/byte_writer.h"
#include "support/cmp_file_writer.h"

#include <cmath>
#include <cstdio>

namespace {

using namespace testing_support;

constexpr int32_t kFrames = 12;
constexpr int32_t kBalls = 3;
constexpr float kRadius = 60.0f;
constexpr int32_t kFrameMs = 100;
constexpr int32_t kBallFrames = 4;  // the atlas's bouncing ball
constexpr float kBallPivotX = 32.0f, kBallPivotY = 63.0f;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demo_compose <output.cmp>\n");
        return 2;
    }
    CmpFile file;
    for (int32_t f = 0; f < kFrames; ++f) file.frames.push_back({kFrameMs, f == 0 ? "turns = (turns or 0) + 1" : ""});
    const double pi = std::acos(-1.0);
    for (int32_t b = 0; b < kBalls; ++b) {
        CmpElement ball{.file = "demo.at30", .id = b + 1};
        for (int32_t f = 0; f < kFrames; ++f) {
            const double angle = 2.0 * pi * (static_cast<double>(f) / kFrames + static_cast<double>(b) / kBalls);
            CmpElementCell cell;
            cell.frame = (f + b) % kBallFrames;
            cell.x = static_cast<float>(kRadius * std::cos(angle));
            cell.y = static_cast<float>(kRadius * std::sin(angle));
            cell.scaleX = cell.scaleY = 0.75f;
            cell.pivotX = kBallPivotX;
            cell.pivotY = kBallPivotY;
            ball.cells.push_back(cell);
        }
        file.elements.push_back(ball);
    }
    // The bounce starts on frames 0 and 6: once every half turn.
    CmpColumn bounce{.file = "bounce.wav"};
    bounce.cells.resize(kFrames);
    for (int32_t f : {0, kFrames / 2}) {
        CmpSoundCell& start = bounce.cells[static_cast<size_t>(f)];
        start.command = 1;
        start.loops = 1;
        start.volume = 0.5f;
    }
    file.columns = {bounce};
    if (!SaveBytes(argv[1], WriteTextCmp(file))) {
        std::fprintf(stderr, "demo_compose: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
