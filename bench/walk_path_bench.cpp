// The path finder on walk areas with more and more obstacle edges: pentagons
// spread over a 1000 x 1000 floor, paths between points across it.
#include "support/temp_dir.h"
#include "support/walk_area_writer.h"
#include "walk/walker.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace testing_support;

constexpr int kEdgesPerObstacle = 5;

WalkAreaFile FloorWithPentagons(int32_t mode, int obstacleEdges) {
    WalkAreaFile file{mode, {Rectangle(mode, 0, 0, 1000, 1000)}};
    const int obstacles = obstacleEdges / kEdgesPerObstacle;
    // The pentagons fill a square grid row by row, with a margin of one spacing on each side. For
    // 200 edges there are 40 pentagons, 7 to a row, 125 apart.
    const int perRow = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(obstacles))));
    const double spacing = 1000.0 / (perRow + 1);
    for (int i = 0; i < obstacles; ++i) {
        const double cx = spacing * (i % perRow + 1);
        const double cy = spacing * (i / perRow + 1);
        // A radius of 0.3 spacings leaves at least 0.4 between neighbours, so regions never
        // overlap or touch the floor's border, whatever the count: 37.5 against 125 in the example
        // above.
        const double radius = spacing * 0.3;
        std::vector<std::pair<double, double>> points;
        for (int k = 0; k < kEdgesPerObstacle; ++k) {
            const double angle = 2 * M_PI * k / kEdgesPerObstacle + 0.3;
            points.push_back({cx + radius * std::cos(angle), cy + radius * std::sin(angle)});
        }
        file.regions.push_back(Polygon(mode, points));
    }
    return file;
}

// state.range(0) obstacle edges; each iteration finds eight paths.
void BM_FindPath(benchmark::State& state) {
    const int edges = static_cast<int>(state.range(0));
    const TempDir dir;
    // Writing and loading happen once, before the timed loop, so only the searches are measured.
    const std::string path = dir.Write("area.wlk", WriteWalkArea(FloorWithPentagons(8, edges)));
    Walker walker;
    if (!walker.LoadWalkArea(path)) {
        state.SkipWithError("walk area not loaded");
        return;
    }
    // No end lies inside a pentagon at the three registered edge counts; check this again when
    // changing the points, the counts or the grid.
    const WalkPoint ends[][2] = {{{20, 20}, {980, 980}},  {{980, 20}, {20, 980}},
                                 {{20, 500}, {980, 510}}, {{500, 20}, {510, 980}},
                                 {{980, 980}, {20, 20}},  {{300, 950}, {700, 30}},
                                 {{30, 640}, {960, 120}}, {{640, 40}, {90, 870}}};
    for (auto _ : state) {
        for (const auto& pair : ends) {
            walker.FindPath(pair[0], pair[1]);
            // The result is left in the walker, so its pointer is handed to the benchmark library
            // to keep the search from being optimised away.
            benchmark::DoNotOptimize(walker.path.get());
        }
    }
    const int64_t paths = state.iterations() * static_cast<int64_t>(std::size(ends));
    state.counters["per_path"] = benchmark::Counter(
        static_cast<double>(paths), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Complexity() fits the time of a whole iteration, eight paths, against this edge count.
    state.SetComplexityN(edges);
}
BENCHMARK(BM_FindPath)->Arg(10)->Arg(50)->Arg(200)->Complexity()->Unit(benchmark::kMicrosecond);

}  // namespace
