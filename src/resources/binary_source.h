// Bounded reading of binary image files, from a plain file or from the
// content of the gzip stream: every read and skip is checked against the bytes
// really there, and counts are checked before anything is sized by them.
#pragma once

#include <algorithm>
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
    // The bytes left when the source knows them (a plain file); gzip content does not.
    virtual std::optional<uint64_t> Remaining() const = 0;

    bool ReadInt32(int32_t& value) { return Read(&value, sizeof value); }
    // False for a negative count and for `count` items of `itemSize` bytes that
    // cannot fit into what is left (when that is known).
    bool CanHold(int64_t count, uint64_t itemSize) const;
    // How many items to reserve room for before reading `count` of them: all
    // of them when the source is known to hold them, else a bounded number, so
    // that storage only grows with the data really read.
    size_t ReserveFor(int64_t count) const;

    // Reads `count` records straight into `out` (which is replaced): in one
    // read when the size is known, else in bounded chunks.
    template <typename Record>
    bool ReadRecords(std::vector<Record>& out, int64_t count);

private:
    static constexpr size_t kUnknownSizeChunk = 1024;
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

// The content of a stream (the gzip input stream), read with block reads.
class StreamSource final : public BinarySource {
public:
    explicit StreamSource(std::istream& stream) : stream_(stream) {}
    bool Read(void* data, size_t size) override;
    bool Skip(uint64_t size) override;
    std::optional<uint64_t> Remaining() const override { return std::nullopt; }

private:
    std::istream& stream_;
};

template <typename Record>
bool BinarySource::ReadRecords(std::vector<Record>& out, int64_t count) {
    out.clear();
    if (!CanHold(count, sizeof(Record))) return false;
    if (Remaining()) {
        out.resize(static_cast<size_t>(count));
        return count == 0 || Read(out.data(), out.size() * sizeof(Record));
    }
    for (int64_t done = 0; done < count;) {
        const size_t chunk = static_cast<size_t>(std::min<int64_t>(count - done, kUnknownSizeChunk));
        out.resize(static_cast<size_t>(done) + chunk);
        if (!Read(out.data() + done, chunk * sizeof(Record))) return false;
        done += static_cast<int64_t>(chunk);
    }
    return true;
}
