// Writes the demo's picture atlas on one 512 x 128 texture: a ball bouncing in
// four frames, each with a square collision shape round the ball, and a layer
// "bounce" of the four frames; frame 5 a mouse arrow whose tip is its top-left
// corner; frames 6 to 8 a pause button as it rests, under the mouse and
// pressed, each shaped by its whole rectangle.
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
constexpr int32_t kArrowLeft = 256;
constexpr int32_t kArrowWidth = 12, kArrowHeight = 18;
constexpr uint32_t kArrowColour = 0xFFFFFFFF;
constexpr uint32_t kArrowEdgeColour = 0xFF000000;
constexpr int32_t kButtonTop = 64;
constexpr int32_t kButtonWidth = 96, kButtonHeight = 32;
constexpr uint32_t kButtonColours[3] = {0xFF3060C0, 0xFF4888F0, 0xFF1C3878};
constexpr uint32_t kButtonEdgeColour = 0xFFD0E0FF;
constexpr uint32_t kSymbolColour = 0xFFFFFFFF;

void DrawDisc(TestPicture& picture, int32_t cx, int32_t cy, int32_t radius, uint32_t colour) {
    for (int32_t y = cy - radius; y <= cy + radius; ++y)
        for (int32_t x = cx - radius; x <= cx + radius; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius && x >= 0 && y >= 0 &&
                x < picture.width && y < picture.height)
                picture.Set(x, y, colour);
}

// An arrow pointing up and left: the left edge and the diagonal, outlined.
void DrawArrow(TestPicture& picture, int32_t left) {
    for (int32_t y = 0; y < kArrowHeight; ++y) {
        const int32_t width = y * kArrowWidth / kArrowHeight + 1;
        for (int32_t x = 0; x < width; ++x) {
            const bool edge = x == 0 || x == width - 1 || y == kArrowHeight - 1;
            picture.Set(left + x, y, edge ? kArrowEdgeColour : kArrowColour);
        }
    }
}

// A button with a light edge and a pause symbol (two bars) in its middle.
void DrawButton(TestPicture& picture, int32_t left, int32_t top, uint32_t colour) {
    FillRect(picture, left, top, kButtonWidth, kButtonHeight, kButtonEdgeColour);
    FillRect(picture, left + 2, top + 2, kButtonWidth - 4, kButtonHeight - 4, colour);
    FillRect(picture, left + kButtonWidth / 2 - 9, top + 8, 6, kButtonHeight - 16, kSymbolColour);
    FillRect(picture, left + kButtonWidth / 2 + 3, top + 8, 6, kButtonHeight - 16, kSymbolColour);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demo_pictures <output.at30>\n");
        return 2;
    }
    TestPicture atlas = SolidPicture(512, 128, 0);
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
    DrawArrow(atlas, kArrowLeft);
    AtFrame arrow;
    arrow.x = kArrowLeft;
    arrow.width = kArrowWidth;
    arrow.height = kArrowHeight;
    arrow.polygons = {RectanglePolygon(0, 0, kArrowWidth, kArrowHeight)};
    file.frames.push_back(arrow);
    for (int32_t i = 0; i < 3; ++i) {
        DrawButton(atlas, i * kButtonWidth, kButtonTop, kButtonColours[i]);
        AtFrame button;
        button.x = i * kButtonWidth;
        button.y = kButtonTop;
        button.width = kButtonWidth;
        button.height = kButtonHeight;
        button.polygons = {RectanglePolygon(0, 0, kButtonWidth, kButtonHeight)};
        file.frames.push_back(button);
    }
    file.textures = {EncodePng(atlas)};
    if (!SaveBytes(argv[1], EncodeAt30(file))) {
        std::fprintf(stderr, "demo_pictures: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
