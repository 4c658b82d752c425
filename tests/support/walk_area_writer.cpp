/*
 * Builds a walk-area file from the outside in: Rectangle hands four corners to Polygon,
 * PolygonEdges turns each pair of neighbouring points into an edge with slope and direction index,
 * and WriteWalkArea serialises the finished regions through WalkAreaBytes. The byte writer appends
 * to one string and returns itself, so the order of the chained calls is the order of the fields
 * in the file.
 */
#include "support/walk_area_writer.h"

#include <cmath>
#include <cstring>

namespace testing_support {

namespace {

// The angles of the indices 0 to n/2 - 1 of each direction set, in degrees
// from +x towards +y; the other half is the same plus 180.
std::vector<double> HalfAngles(int32_t mode) {
    switch (mode) {
        case 4:
            return {0, 90};
        case 6:
            return {0, 60, 120};
        case 8:
            return {0, 45, 90, 135};
        case 10:
            return {0, 15, 47, 133, 165};
        case 12:
            return {0, 30, 60, 90, 120, 150};
        default:
            return {0};
    }
}

// Mode 8 and the vector (10, -1) give -5.7 degrees, turned into 354.3; the gap to angle 0 is then
// 5.7, so the index is 0. On equal gaps the lower index stays.
int32_t NearestDirection(int32_t mode, double dx, double dy) {
    double angle = std::atan2(dy, dx) * 180.0 / M_PI;
    if (angle < 0) angle += 360.0;
    std::vector<double> angles = HalfAngles(mode);
    const size_t half = angles.size();
    // The size is taken beforehand, since the loop grows the vector it reads.
    for (size_t i = 0; i < half; ++i) angles.push_back(angles[i] + 180.0);
    int32_t best = 0;
    double bestGap = 1e9;
    for (size_t i = 0; i < angles.size(); ++i) {
        double gap = std::fabs(angles[i] - angle);
        // Measures the short way round the circle, or 354.3 would count as far from 0.
        gap = std::fmin(gap, 360.0 - gap);
        if (gap < bestGap) {
            bestGap = gap;
            best = static_cast<int32_t>(i);
        }
    }
    return best;
}

}  // namespace

WalkAreaBytes& WalkAreaBytes::Int32(int32_t value) {
    char raw[sizeof value];
    std::memcpy(raw, &value, sizeof value);
    bytes_.append(raw, sizeof raw);
    return *this;
}

WalkAreaBytes& WalkAreaBytes::Float64(double value) {
    char raw[sizeof value];
    std::memcpy(raw, &value, sizeof value);
    bytes_.append(raw, sizeof raw);
    return *this;
}

WalkAreaBytes& WalkAreaBytes::Edge(const WalkAreaEdge& edge) {
    return Float64(edge.x1)
        .Float64(edge.y1)
        .Float64(edge.x2)
        .Float64(edge.y2)
        .Float64(edge.slope)
        .Int32(edge.dir);
}

std::string WriteWalkArea(const WalkAreaFile& file) {
    WalkAreaBytes out;
    out.Int32(file.mode).Int32(static_cast<int32_t>(file.regions.size()));
    for (const WalkAreaRegion& region : file.regions) {
        // Both counts precede the border, so a four-edge region without pieces takes 8 + 4 * 44
        // bytes.
        out.Int32(static_cast<int32_t>(region.edges.size()))
            .Int32(static_cast<int32_t>(region.pieces.size()));
        for (const WalkAreaEdge& edge : region.edges) out.Edge(edge);
        for (const auto& piece : region.pieces) {
            out.Int32(static_cast<int32_t>(piece.size()));
            for (const WalkAreaEdge& edge : piece) out.Edge(edge);
        }
    }
    return out.Bytes();
}

std::vector<WalkAreaEdge> PolygonEdges(int32_t mode,
                                       const std::vector<std::pair<double, double>>& points) {
    std::vector<WalkAreaEdge> edges;
    for (size_t i = 0; i < points.size(); ++i) {
        const auto [x1, y1] = points[i];
        // The modulo joins the last point to the first; an empty list never gets here.
        const auto [x2, y2] = points[(i + 1) % points.size()];
        WalkAreaEdge edge{x1, y1, x2, y2, 0, 0};
        const double dx = x2 - x1;
        const double dy = y2 - y1;
        // Vertical edges get 2000 whether they run up or down; only dir tells them apart. A
        // repeated point also gets 2000, with dir 0.
        edge.slope = std::fabs(dx) < 1e-9 ? 2000.0 : dy / dx;
        edge.dir = NearestDirection(mode, dx, dy);
        edges.push_back(edge);
    }
    return edges;
}

WalkAreaRegion Polygon(int32_t mode, const std::vector<std::pair<double, double>>& points) {
    return WalkAreaRegion{PolygonEdges(mode, points), {}};
}

WalkAreaRegion Rectangle(int32_t mode, double left, double top, double right, double bottom) {
    return Polygon(mode, {{left, top}, {right, top}, {right, bottom}, {left, bottom}});
}

}  // namespace testing_support
