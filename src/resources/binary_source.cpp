#include "resources/binary_source.h"

#include <sys/stat.h>

#include <limits>

bool BinarySource::CanHold(int64_t count, uint64_t itemSize) const {
    if (count < 0) return false;
    const std::optional<uint64_t> left = Remaining();
    if (!left) return true;
    return itemSize == 0 || static_cast<uint64_t>(count) <= *left / itemSize;
}

size_t BinarySource::ReserveFor(int64_t count) const {
    if (count <= 0) return 0;
    if (Remaining()) return static_cast<size_t>(count);
    return static_cast<size_t>(std::min<int64_t>(count, kUnknownSizeChunk));
}

FileSource::FileSource(std::FILE* file) : file_(file) {
    struct stat info {};
    if (::fstat(::fileno(file), &info) == 0 && info.st_size > 0) size_ = static_cast<uint64_t>(info.st_size);
    Resync();
}

void FileSource::Resync() {
    const long position = std::ftell(file_);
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
    if (size > static_cast<uint64_t>(std::numeric_limits<long>::max()) ||
        std::fseek(file_, static_cast<long>(size), SEEK_CUR) != 0) {
        Resync();
        return false;
    }
    position_ += size;
    return true;
}

std::optional<uint64_t> FileSource::Remaining() const { return size_ - position_; }

bool StreamSource::Read(void* data, size_t size) {
    if (size == 0) return true;
    stream_.read(static_cast<char*>(data), static_cast<std::streamsize>(size));
    return static_cast<size_t>(stream_.gcount()) == size;
}

bool StreamSource::Skip(uint64_t size) {
    char scratch[4096];
    while (size > 0) {
        const size_t chunk = static_cast<size_t>(std::min<uint64_t>(size, sizeof scratch));
        if (!Read(scratch, chunk)) return false;
        size -= chunk;
    }
    return true;
}
