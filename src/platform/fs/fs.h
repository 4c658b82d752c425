// Files as the game's data expects them: '\' and '/' both separate, names are
// found whatever their case, text lines may end in CR LF, and directories are
// searched with '*' and '?' masks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace platform::fs {

// '\' becomes '/'. When that path does not exist exactly, each component is
// matched case-insensitively (ASCII) against its directory; components that
// match nothing are kept as given, so the result names the file to create or
// to report missing.
std::string ResolvePath(const std::string& path);

struct FileCloser {
    void operator()(std::FILE* file) const {
        if (file) std::fclose(file);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Opens a resolved path for binary reading; null when it is missing or is a directory.
File OpenForReading(const std::string& path);
// True when OpenForReading would succeed.
bool CanOpenForReading(const std::string& path);
// True when the resolved path is a directory.
bool IsDirectory(const std::string& path);

// What names one file whatever path leads to it (links, '..', case): the
// device and the inode.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};
// The identity of an open file; false when the system does not tell it.
bool IdentifyFile(std::FILE* file, FileIdentity& identity);

// Reads a text file the way the engine's loaders do: at most `capacity` - 1
// characters per read, the line end included when it fits, and a CR before LF
// dropped. False at the end of the file.
bool ReadLine(std::FILE* file, std::string& line, size_t capacity = 1000);

// Appends the bytes of an open file from its position to its end. False on a
// read error, or when `bytes` would hold more than `limit`.
bool ReadToEnd(std::FILE* file, std::vector<uint8_t>& bytes, size_t limit = SIZE_MAX);
// The bytes of the file at `path`, opened as given (not resolved). False when it
// is not a regular file, cannot be read, or holds more than `limit` bytes.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, size_t limit = SIZE_MAX);

struct DirEntry {
    std::string name;
    int64_t writeTimeNs = 0;  // last modification, nanoseconds since the epoch
    bool isDirectory = false;
};

// Case-insensitive '*' and '?' matching; "*.*" also matches names without a dot.
bool MatchMask(const std::string& name, const std::string& mask);
// Lists the entries of `directory` (resolved) that match `mask`, "." and ".."
// included when they match, in the order the system reports them. False when
// the directory cannot be read.
bool ListDirectory(const std::string& directory, const std::string& mask,
                   std::vector<DirEntry>& entries);

std::string CurrentDirectory();

}  // namespace platform::fs
