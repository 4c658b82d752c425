/*
 * Answers each request from size_ - position_, which holds as long as position_ never passes
 * size_. FileSource mirrors the offset of its FILE, so whoever moves that FILE must call Resync
 * before the next read. ContentSource gives nothing until Fill has succeeded, then works from
 * memory alone.
 */
#include "resources/binary_source.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <limits>

bool BinarySource::CanHold(int64_t count, uint64_t itemSize) const {
    if (count < 0) return false;
    // Dividing avoids the overflow count * itemSize could give: with 40 bytes left and 16-byte
    // items, 40 / 16 = 2, so a count of 3 is refused.
    return itemSize == 0 || static_cast<uint64_t>(count) <= *Remaining() / itemSize;
}

FileSource::FileSource(std::FILE* file) : file_(file) {
    struct stat info {};
    if (::fstat(::fileno(file), &info) == 0 && info.st_size > 0) size_ = static_cast<uint64_t>(info.st_size);
    Resync();
}

void FileSource::Resync() {
    const long position = std::ftell(file_);
    // A failed ftell counts as the end; the cap keeps size_ - position_ from wrapping.
    position_ = position < 0 ? size_ : std::min(static_cast<uint64_t>(position), size_);
}

bool FileSource::Read(void* data, size_t size) {
    if (size > size_ - position_) return false;
    if (std::fread(data, 1, size, file_) != size) {
        Resync();
        return false;
    }
    position_ += size;
    return true;
}

bool FileSource::Skip(uint64_t size) {
    if (size > size_ - position_) return false;
    // fseek takes a long and can pass the end without failing, so both bounds are tested first.
    if (size > static_cast<uint64_t>(std::numeric_limits<long>::max()) ||
        std::fseek(file_, static_cast<long>(size), SEEK_CUR) != 0) {
        Resync();
        return false;
    }
    position_ += size;
    return true;
}

std::optional<uint64_t> FileSource::Remaining() const { return size_ - position_; }

bool ContentSource::Fill(std::istream& stream, uint64_t limit) {
    blocks_.clear();
    size_ = position_ = 0;
    char scratch[1 << 16];
    for (;;) {
        stream.read(scratch, sizeof scratch);
        const size_t got = static_cast<size_t>(stream.gcount());
        if (got > limit - size_) break;
        // Every block but the last is full; the last grows with what comes.
        for (size_t taken = 0; taken < got;) {
            if (blocks_.empty() || blocks_.back().size() == kBlockBytes) blocks_.emplace_back();
            std::vector<uint8_t>& block = blocks_.back();
            const size_t chunk = std::min(got - taken, kBlockBytes - block.size());
            // Doubling, capped at one block, spares small content the cost of a full block.
            if (block.size() + chunk > block.capacity())
                block.reserve(std::min(kBlockBytes, std::max(block.size() + chunk, 2 * block.capacity())));
            block.insert(block.end(), scratch + taken, scratch + taken + chunk);
            taken += chunk;
        }
        size_ += got;
        if (got < sizeof scratch) {
            // A short read means the end or a failure; the bad bit tells which.
            if (stream.bad()) break;
            return true;
        }
    }
    blocks_.clear();
    size_ = 0;
    return false;
}

bool ContentSource::Read(void* data, size_t size) {
    if (size > *Remaining()) return false;
    auto* out = static_cast<uint8_t*>(data);
    while (size > 0) {
        // Position 1048580 is byte 4 of block 1; a read crossing a block's end takes another
        // round.
        const size_t block = static_cast<size_t>(position_ / kBlockBytes);
        const size_t at = static_cast<size_t>(position_ % kBlockBytes);
        const size_t chunk = std::min(size, blocks_[block].size() - at);
        std::memcpy(out, blocks_[block].data() + at, chunk);
        out += chunk;
        size -= chunk;
        position_ += chunk;
    }
    return true;
}

bool ContentSource::Skip(uint64_t size) {
    if (size > *Remaining()) return false;
    position_ += size;
    return true;
}
