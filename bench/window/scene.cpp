/*
 * Derives a repeatable list of sprites from their indices alone and carries it through a text
 * file. The writer and the reader share one order of six fields, so a change to either format
 * string needs the same change in the other.
 */
#include "scene.h"

#include <cstdio>

namespace bench_support {

std::vector<SceneSprite> MixedScene(int sprites) {
    std::vector<SceneSprite> scene;
    // Centres keep even the widest sprite (192 pixels) inside the window.
    constexpr int kMargin = 96;
    for (int i = 0; i < sprites; ++i) {
        SceneSprite s;
        // The remainder is at most 831, so x runs from 96 to 927; sprite 7 gives 917 % 832 = 85,
        // hence 181.
        s.x = kMargin + (i * 131) % (kSceneWidth - 2 * kMargin);
        s.y = kMargin + (i * 71) % (kSceneHeight - 2 * kMargin);
        s.alpha = i % 4 == 0 ? 160 : 255;
        if (i % 3 == 1) {
            s.scaleX = 1.5;
            s.scaleY = 0.75;
        } else if (i % 3 == 2) {
            s.angle = (i * 7) % 360;  // never 0 for these i
        }
        scene.push_back(s);
    }
    return scene;
}

bool WriteScene(const std::string& path, const std::vector<SceneSprite>& scene) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    for (const SceneSprite& s : scene)
        std::fprintf(f, "%d %d %g %g %g %d\n", s.x, s.y, s.scaleX, s.scaleY, s.angle, s.alpha);
    return std::fclose(f) == 0;
}

bool ReadScene(const std::string& path, std::vector<SceneSprite>& scene) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return false;
    scene.clear();
    SceneSprite s;
    while (std::fscanf(f, "%d %d %lf %lf %lf %d", &s.x, &s.y, &s.scaleX, &s.scaleY, &s.angle, &s.alpha) == 6)
        scene.push_back(s);
    // Text that is not a number also ends the loop, but before the end of the file, and gives
    // false. An empty file is a valid scene without sprites.
    const bool whole = std::feof(f) != 0;
    std::fclose(f);
    return whole;
}

}  // namespace bench_support
