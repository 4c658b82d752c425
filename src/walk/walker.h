// The walker of the game: one walk area (an outline with obstacles inside it),
// the set of directions its character moves in, and the last path found.
#pragma once

#include "walk/walk_edge.h"
#include "walk/walk_path.h"
#include "walk/walk_polygon.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class Walker {
public:
    Walker();
    ~Walker();
    Walker(const Walker&) = delete;
    Walker& operator=(const Walker&) = delete;

    // Reads a walk-area file opened by the name as given, replacing outline,
    // obstacles and mode. A file that cannot be opened or read reports through
    // CGame::Error and leaves the walker without walk area. The path stays.
    bool LoadWalkArea(const std::string& name);
    // Whether a character may stand at the point: inside the outline (when
    // there is one) and outside every obstacle, each with the margin.
    bool TestPoint(float x, float y) const;
    // -1 without a path, else its number of segments.
    int32_t GetPathSize() const;
    // Segment i of the path, or null.
    const WalkEdge* GetPathSegment(int32_t i) const;
    // Deletes the path, the outline and every obstacle.
    void Clear();

    // ---- The path finder ----
    void FindPathXY(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // Replaces the path by one from `start` to `target` in the walker's
    // directions, cut at the polygons and cleaned up; no path without
    // candidates (no walk area, or a mode without direction pairs).
    void FindPath(WalkPoint start, WalkPoint target);
    // Pushes the start inside the outline, builds, cuts and chooses the
    // candidates; null when there are none.
    std::unique_ptr<WalkPath> BuildPath(WalkPoint start, WalkPoint target) const;
    std::vector<WalkPath> MakeCandidates(int32_t forMode, WalkPoint start, WalkPoint target) const;
    static WalkPath BuildCandidate(WalkPoint start, WalkPoint target, int32_t first, int32_t second,
                                   float firstSlope, float secondSlope);

    // ---- The clean-up passes, in the order FindPath runs them ----
    void JoinSegmentsInObstacles(WalkPath& walkPath) const;
    void RerouteThroughObstacles(WalkPath& walkPath) const;
    static std::unique_ptr<WalkPath> RouteAlongPolygon(const WalkPolygon& polygon,
                                                       const WalkEdge& segment);
    static void FixDirections(WalkPath& walkPath, int32_t count);
    static void MergeShortSegments(WalkPath& walkPath);

    // The slope of every index of a set of `forMode` directions; empty for a
    // mode that is not 4, 6, 8, 10 or 12.
    std::span<const float> SlopeTable(int32_t forMode) const;

    int32_t mode = 0;  // number of directions; 0 until a walk area is loaded
    std::unique_ptr<WalkPath> path;
    std::unique_ptr<WalkPolygon> outline;
    std::vector<WalkPolygon> obstacles;
    std::array<float, 4> slopes4{};
    std::array<float, 6> slopes6{};
    std::array<float, 8> slopes8{};
    std::array<float, 10> slopes10{};
    std::array<float, 12> slopes12{};

private:
    // True where a character may not stop: inside an obstacle or outside the outline.
    bool IsBadStop(WalkPoint p) const;
};
