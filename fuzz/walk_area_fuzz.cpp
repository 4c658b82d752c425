// Fuzzes the walk-area loader and, on every area it accepts, the point tests
// and the path finder with its clean-up passes. With PANTOMIME_FUZZ_SEEDS set
// it first writes a few typical walk areas as seeds into that directory.
#include "fuzz_seeds.h"
#include "fuzz_support.h"
#include "support/walk_area_writer.h"
#include "walk/walker.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

std::vector<std::string> Seeds() {
    std::vector<WalkAreaFile> seeds;
    for (int32_t mode : {4, 6, 8, 10, 12})
        seeds.push_back(
            {mode, {Rectangle(mode, 0, 0, 400, 300), Rectangle(mode, 150, 100, 250, 200)}});
    WalkAreaRegion lShape =
        Polygon(8, {{0, 0}, {100, 0}, {100, 50}, {50, 50}, {50, 100}, {0, 100}});
    lShape.pieces = {PolygonEdges(8, {{0, 0}, {100, 0}, {100, 50}, {0, 50}}),
                     PolygonEdges(8, {{0, 50}, {50, 50}, {50, 100}, {0, 100}})};
    seeds.push_back(
        {8, {Rectangle(8, -50, -50, 300, 300), lShape, Rectangle(8, 150, 150, 200, 250)}});
    seeds.push_back({12, {Polygon(12, {{0, 0}, {300, 0}, {300, 300}})}});
    seeds.push_back({8, {}});
    std::vector<std::string> files;
    for (const WalkAreaFile& seed : seeds) files.push_back(WriteWalkArea(seed));
    return files;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_support::WriteSeedsIfAsked(Seeds());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz_support::InputFile input("area.wlk");
    const std::string& path = input.Write(data, size);

    Walker walker;
    if (!walker.LoadWalkArea(path)) return 0;

    // Points of the area itself (the corners of its borders) and a few fixed
    // ones; paths between them in both directions.
    std::vector<WalkPoint> points = {{0, 0}, {100, 100}, {-50, 200}, {250, 75}};
    auto addCorners = [&](const WalkPolygon& polygon) {
        for (const WalkEdge& edge : polygon.edges) {
            if (points.size() >= 8) return;
            points.push_back(edge.Start());
        }
    };
    if (walker.outline) addCorners(*walker.outline);
    for (const WalkPolygon& obstacle : walker.obstacles) addCorners(obstacle);

    for (const WalkPoint& p : points) (void)walker.TestPoint(p.x, p.y);
    for (size_t i = 0; i + 1 < points.size(); i += 2) {
        walker.FindPath(points[i], points[i + 1]);
        walker.FindPath(points[i + 1], points[i]);
        const int32_t segments = walker.GetPathSize();
        for (int32_t s = 0; s < segments; ++s)
            if (!walker.GetPathSegment(s)) std::abort();
    }
    return 0;
}
