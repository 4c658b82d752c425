// Writes the demo's picture atlas: a ball bouncing in four frames on one
// 256 x 64 texture, each frame with a square collision shape round the ball,
// and a layer "bounce" of the four frames.
#include "support/at_file_writer.h"
#include "support/plain_image_writer.h"

#include <cstdio>

namespace {

using namespace testing_support;

constexpr int32_t kFrameSize = 64;
constexpr int32_t kFrames = 4;
constexpr int32_t kBallRadius = 12;
constexpr uint32_t kBallColour = 0xFFE0A030;
constexpr uint32_t kShadowColour = 0x60000000;

void DrawDisc(TestPicture& picture, int32_t cx, int32_t cy, int32_t radius, uint32_t colour) {
    for (int32_t y = cy - radius; y <= cy + radius; ++y)
        for (int32_t x = cx - radius; x <= cx + radius; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius && x >= 0 && y >= 0 &&
                x < picture.width && y < picture.height)
                picture.Set(x, y, colour);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demo_pictures <output.at30>\n");
        return 2;
    }
    TestPicture atlas = SolidPicture(kFrameSize * kFrames, kFrameSize, 0);
    AtFile file;
    file.layers = {{"bounce", 1, kFrames}};
    const int32_t heights[kFrames] = {14, 26, 40, 50};
    for (int32_t i = 0; i < kFrames; ++i) {
        const int32_t left = i * kFrameSize;
        FillRect(atlas, left + 20, kFrameSize - 4, 24, 3, kShadowColour);
        DrawDisc(atlas, left + kFrameSize / 2, heights[i], kBallRadius, kBallColour);
        AtFrame frame;
        frame.x = left;
        frame.width = frame.height = kFrameSize;
        frame.hotspotX = kFrameSize / 2;
        frame.hotspotY = kFrameSize - 1;
        const float top = static_cast<float>(heights[i] - kBallRadius);
        const float bottom = static_cast<float>(heights[i] + kBallRadius);
        frame.polygons = {RectanglePolygon(20, top, 44, bottom)};
        file.frames.push_back(frame);
    }
    file.textures = {EncodePng(atlas)};
    if (!SaveBytes(argv[1], EncodeAt30(file))) {
        std::fprintf(stderr, "demo_pictures: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
