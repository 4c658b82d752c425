// Bounded reading of binary image files, from a plain file or from the
// content of the gzip stream held in memory: the bytes left are always known,
// every read and skip is checked against them, and counts are checked before
// anything is sized by them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <istream>
#include <optional>
#include <vector>

class BinarySource {
public:
    virtual ~BinarySource() = default;

    // Reads exactly `size` bytes; false on a short read.
    virtual bool Read(void* data, size_t size) = 0;
    // Passes over exactly `size` bytes; false when fewer are left.
    virtual bool Skip(uint64_t size) = 0;
    // The bytes left (every source knows them).
    virtual std::optional<uint64_t> Remaining() const = 0;

    bool ReadInt32(int32_t& value) { return Read(&value, sizeof value); }
    // False for a negative count and for `count` items of `itemSize` bytes that
    // cannot fit into what is left.
    bool CanHold(int64_t count, uint64_t itemSize) const;

    // Reads `count` records straight into `out` (which is replaced), in one read.
    template <typename Record>
    bool ReadRecords(std::vector<Record>& out, int64_t count);
};

// A plain file opened for binary reading. Other readers of the same FILE (the
// texture stream loader) move its position; Resync takes it up again.
class FileSource final : public BinarySource {
public:
    explicit FileSource(std::FILE* file);
    bool Read(void* data, size_t size) override;
    bool Skip(uint64_t size) override;
    std::optional<uint64_t> Remaining() const override;
    void Resync();
    std::FILE* File() const { return file_; }

private:
    std::FILE* file_;
    uint64_t size_ = 0;
    uint64_t position_ = 0;
};

// The whole content of a stream (the gzip input stream) read into memory
// first, so that its size is known when its counts are checked, as a plain
// file's is. The content is kept in blocks: what it costs follows what the
// stream really gave, up to the limit the caller sets.
class ContentSource final : public BinarySource {
public:
    // Reads the stream to its end; false, with nothing kept, when it holds
    // more than `limit` bytes or fails.
    bool Fill(std::istream& stream, uint64_t limit);
    bool Read(void* data, size_t size) override;
    bool Skip(uint64_t size) override;
    std::optional<uint64_t> Remaining() const override { return size_ - position_; }

private:
    static constexpr size_t kBlockBytes = size_t{1} << 20;
    std::vector<std::vector<uint8_t>> blocks_;  // of kBlockBytes each, the last one as long as what is left
    uint64_t size_ = 0;
    uint64_t position_ = 0;
};

template <typename Record>
bool BinarySource::ReadRecords(std::vector<Record>& out, int64_t count) {
    out.clear();
    if (!CanHold(count, sizeof(Record))) return false;
    out.resize(static_cast<size_t>(count));
    return count == 0 || Read(out.data(), out.size() * sizeof(Record));
}
