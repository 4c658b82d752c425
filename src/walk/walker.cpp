#include "walk/walker.h"

#include "core/game.h"
#include "platform/fs/fs.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <optional>

static_assert(std::endian::native == std::endian::little, "walk-area files are little-endian");

namespace {

// One edge as stored in a walk-area file: 44 bytes, no padding.
struct [[gnu::packed]] WalkEdgeRecord {
    double x1, y1, x2, y2;
    double slope;
    int32_t dir;
};
static_assert(sizeof(WalkEdgeRecord) == 44, "stored as 44 bytes in walk-area files");

// The most a walk-area file may hold (some 380 000 edges): a name that leads
// to a device or an endless file is refused instead of read into memory.
constexpr size_t kMaxWalkAreaFileBytes = 16u << 20;

// A border or piece of edges must have this many to enclose anything; one of
// no edges at all is read as none (a count of 0 reads nothing).
constexpr int32_t kMinPolygonEdges = 3;

// Counts of edges the reader takes: none, or enough to enclose something.
bool IsEdgeCount(int32_t count) { return count == 0 || count >= kMinPolygonEdges; }

// Reads the records of a walk-area file held in memory; every read checks the
// bytes that are really there.
class WalkAreaReader {
public:
    explicit WalkAreaReader(const std::vector<unsigned char>& bytes) : bytes_(bytes) {}

    bool ReadInt32(int32_t& value) {
        if (Remaining() < sizeof value) return false;
        std::memcpy(&value, bytes_.data() + offset_, sizeof value);
        offset_ += sizeof value;
        return true;
    }

    // A count of records of at least `minRecordSize` bytes each: false when
    // it is negative or promises more than the file holds.
    bool ReadCount(int32_t& count, size_t minRecordSize) {
        if (!ReadInt32(count) || count < 0) return false;
        return static_cast<size_t>(count) <= Remaining() / minRecordSize;
    }

    bool ReadEdge(const Walker& walker, int32_t mode, WalkEdge& edge) {
        if (Remaining() < sizeof(WalkEdgeRecord)) return false;
        WalkEdgeRecord record;
        std::memcpy(&record, bytes_.data() + offset_, sizeof record);
        offset_ += sizeof record;

        const float x1 = static_cast<float>(record.x1);
        const float y1 = static_cast<float>(record.y1);
        const float x2 = static_cast<float>(record.x2);
        const float y2 = static_cast<float>(record.y2);
        float slope = static_cast<float>(record.slope);
        if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2) ||
            !std::isfinite(slope))
            return false;
        // In the sets with a slope table the file's slope gives way to the
        // table's; mode 4 (and any mode without a table) keeps it. An index
        // with no table entry makes the file unreadable.
        if (mode != 4) {
            const std::span<const float> table = walker.SlopeTable(mode);
            if (!table.empty()) {
                if (record.dir < 0 || static_cast<size_t>(record.dir) >= table.size()) return false;
                slope = table[static_cast<size_t>(record.dir)];
            }
        }
        edge = WalkEdge(x1, y1, x2, y2, slope, record.dir);
        return true;
    }

    // A polygon of `count` edges (count already checked against the file).
    bool ReadEdges(const Walker& walker, int32_t mode, int32_t count,
                   std::vector<WalkEdge>& edges) {
        edges.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            WalkEdge edge;
            if (!ReadEdge(walker, mode, edge)) return false;
            edges.push_back(edge);
        }
        return true;
    }

    bool ReadRegion(const Walker& walker, int32_t mode, WalkPolygon& region) {
        int32_t edgeCount = 0;
        int32_t pieceCount = 0;
        if (!ReadInt32(edgeCount) || !ReadInt32(pieceCount)) return false;
        if (!IsEdgeCount(edgeCount) || pieceCount < 0) return false;
        if (static_cast<size_t>(edgeCount) > Remaining() / sizeof(WalkEdgeRecord)) return false;
        if (!ReadEdges(walker, mode, edgeCount, region.edges)) return false;
        if (static_cast<size_t>(pieceCount) > Remaining() / kMinPieceSize) return false;
        for (int32_t i = 0; i < pieceCount; ++i) {
            int32_t pieceEdges = 0;
            if (!ReadCount(pieceEdges, sizeof(WalkEdgeRecord)) || !IsEdgeCount(pieceEdges)) return false;
            WalkPolygon piece;
            if (!ReadEdges(walker, mode, pieceEdges, piece.edges)) return false;
            // A region stored as one piece is its own convex piece.
            if (pieceCount >= 2) region.children.push_back(std::move(piece));
        }
        return true;
    }

    // The least a piece and a region take: their counts.
    static constexpr size_t kMinPieceSize = sizeof(int32_t);
    static constexpr size_t kMinRegionSize = 2 * sizeof(int32_t);

private:
    size_t Remaining() const { return bytes_.size() - offset_; }

    const std::vector<unsigned char>& bytes_;
    size_t offset_ = 0;
};

}  // namespace

Walker::Walker()
    : slopes4{0.0f, kVerticalSlope, 0.0f, kVerticalSlope},
      slopes6{0.0f, 1.7320508f, -1.7320508f, 0.0f, 1.7320508f, -1.7320508f},
      slopes8{0.0f, 1.0f, kVerticalSlope, -1.0f, 0.0f, 1.0f, kVerticalSlope, -1.0f},
      slopes10{0.0f, 0.2679492f, 1.0723687f, -1.0723687f, -0.2679492f,
               0.0f, 0.2679492f, 1.0723687f, -1.0723687f, -0.2679492f},
      slopes12{0.0f, 0.57735026f, 1.7320508f, kVerticalSlope, -1.7320508f, -0.57735026f,
               0.0f, 0.57735026f, 1.7320508f, kVerticalSlope, -1.7320508f, -0.57735026f} {}

Walker::~Walker() { Clear(); }

void Walker::Clear() {
    path.reset();
    outline.reset();
    obstacles.clear();
}

std::span<const float> Walker::SlopeTable(int32_t forMode) const {
    switch (forMode) {
        case 4:
            return slopes4;
        case 6:
            return slopes6;
        case 8:
            return slopes8;
        case 10:
            return slopes10;
        case 12:
            return slopes12;
        default:
            return {};
    }
}

bool Walker::LoadWalkArea(const std::string& name) {
    obstacles.clear();
    outline.reset();

    std::vector<unsigned char> bytes;
    bool read = false;
    if (platform::fs::File file = platform::fs::OpenForReading(name))
        read = platform::fs::ReadToEnd(file.get(), bytes, kMaxWalkAreaFileBytes);

    // The whole area is read before any of it is taken, so a file that ends
    // early or holds impossible counts leaves the walker without walk area.
    int32_t fileMode = 0;
    int32_t regionCount = 0;
    std::optional<WalkPolygon> newOutline;
    std::vector<WalkPolygon> newObstacles;
    bool valid = false;
    if (read) {
        WalkAreaReader reader(bytes);
        valid = reader.ReadInt32(fileMode) &&
                reader.ReadCount(regionCount, WalkAreaReader::kMinRegionSize);
        for (int32_t i = 0; valid && i < regionCount; ++i) {
            WalkPolygon region;
            valid = reader.ReadRegion(*this, fileMode, region);
            if (!valid) break;
            if (i == 0)
                newOutline = std::move(region);
            else
                newObstacles.push_back(std::move(region));
        }
    }
    if (!valid) {
        CGame::Instance().Error(" Can't load walk area from file %s \n", name.c_str());
        return false;
    }

    mode = fileMode;
    if (newOutline) outline = std::make_unique<WalkPolygon>(std::move(*newOutline));
    obstacles = std::move(newObstacles);
    return true;
}

bool Walker::TestPoint(float x, float y) const {
    const WalkPoint p{x, y};
    if (outline && !outline->Contains(p)) return false;
    for (const WalkPolygon& obstacle : obstacles)
        if (!obstacle.IsOutside(p)) return false;
    return true;
}

int32_t Walker::GetPathSize() const {
    if (!path) return -1;
    return static_cast<int32_t>(path->segments.size());
}

const WalkEdge* Walker::GetPathSegment(int32_t i) const {
    if (!path || i < 0 || static_cast<size_t>(i) >= path->segments.size()) return nullptr;
    return &path->segments[static_cast<size_t>(i)];
}
