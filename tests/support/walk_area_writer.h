// Writes walk-area files for tests and fuzz seeds: a mode and regions (the
// outline first, then the obstacles), each a border with optional convex pieces.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct WalkAreaEdge {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double slope = 0;
    int32_t dir = 0;
};

struct WalkAreaRegion {
    std::vector<WalkAreaEdge> edges;                // the border, in chain order
    std::vector<std::vector<WalkAreaEdge>> pieces;  // convex pieces; none, or two and more
};

struct WalkAreaFile {
    int32_t mode = 8;
    std::vector<WalkAreaRegion> regions;
};

// The little-endian fields of the format, for files with odd counts.
class WalkAreaBytes {
public:
    WalkAreaBytes& Int32(int32_t value);
    WalkAreaBytes& Float64(double value);
    WalkAreaBytes& Edge(const WalkAreaEdge& edge);
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

std::string WriteWalkArea(const WalkAreaFile& file);

// The closed border through `points` in order (the interior must lie on the
// positive side: clockwise on a screen whose y grows downward), each edge's
// dir the index of the set of `mode` directions nearest to its own
// direction and its slope dy/dx (2000 when vertical).
std::vector<WalkAreaEdge> PolygonEdges(int32_t mode,
                                       const std::vector<std::pair<double, double>>& points);
// The same as a region without pieces.
WalkAreaRegion Polygon(int32_t mode, const std::vector<std::pair<double, double>>& points);
// An axis-aligned rectangle from (left, top) to (right, bottom), y downward.
WalkAreaRegion Rectangle(int32_t mode, double left, double top, double right, double bottom);

}  // namespace testing_support
