// The scene of the window frame benchmark, the same for the engine and the
// OpenGL reference: 128 x 128 sprites in a 1024 x 768 window, a third drawn
// plain, a third scaled by 1.5 x 0.75 and a third turned, a quarter of them at
// alpha 160. The benchmark writes it into a text file that both read.
#pragma once

#include <string>
#include <vector>

namespace bench_support {

constexpr int kSceneWidth = 1024;
constexpr int kSceneHeight = 768;
constexpr int kSpriteSide = 128;

// One sprite, centred on (x, y): scaled by (scaleX, scaleY), then turned
// clockwise by `angle` degrees about its centre.
struct SceneSprite {
    int x = 0, y = 0;
    double scaleX = 1, scaleY = 1;
    double angle = 0;
    int alpha = 255;
};

std::vector<SceneSprite> MixedScene(int sprites);

// One sprite a line: x, y, scale x, scale y, angle, alpha.
bool WriteScene(const std::string& path, const std::vector<SceneSprite>& scene);
bool ReadScene(const std::string& path, std::vector<SceneSprite>& scene);

}  // namespace bench_support
