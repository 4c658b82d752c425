/*
 * Finds, reads and lists files through POSIX calls for callers whose paths may differ from the
 * disk in case and separators. Opening, directory tests and listing pass their path through
 * ResolvePath, which scans directories only when the path is not found as spelled; ReadWholeFile
 * skips that step and takes its path as it is. ReadLine and ReadToEnd work from the stream's
 * current position and leave it open for the caller. Nothing is cached between calls, so every
 * lookup sees the disk as it is then.
 */
#include "platform/fs/fs.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

namespace platform::fs {

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

bool Exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// The entry of `directory` whose name equals `component` ignoring case, or empty.
std::string FindIgnoringCase(const std::string& directory, const std::string& component) {
    // ResolvePath passes an empty directory for the first component of a relative path, which
    // means the current directory.
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) return std::string();
    std::string match;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (EqualsIgnoreCase(name, component)) {
            match = name;
            break;
        }
    }
    ::closedir(dir);
    return match;
}

// On a mismatch the last '*' takes one more character and matching resumes after it. With "abbc"
// and "a*bc", the star first takes nothing, 'c' fails against the second 'b', then the star takes
// one 'b' and "bc" matches.
bool MatchFrom(const char* name, const char* mask) {
    // Iterative wildcard matching with backtracking to the last '*'.
    const char* starMask = nullptr;
    const char* starName = nullptr;
    while (*name) {
        // Tested before the literal comparison, so a '*' in the name itself cannot use up the
        // mask's star as an ordinary character.
        if (*mask == '*') {
            starMask = ++mask;
            starName = name;
        } else if (*mask == '?' || (*mask && LowerAscii(*mask) == LowerAscii(*name))) {
            ++mask;
            ++name;
        } else if (starMask) {
            mask = starMask;
            name = ++starName;
        } else {
            return false;
        }
    }
    while (*mask == '*') ++mask;
    return *mask == '\0';
}

}  // namespace

std::string ResolvePath(const std::string& input) {
    std::string path = input;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty() || Exists(path)) return path;

    std::string resolved;
    size_t start = 0;
    if (path[0] == '/') {
        resolved = "/";
        start = 1;
    }
    // Cleared at the first component with no match: nothing below it can exist, so the rest is
    // copied without searching.
    bool matching = true;
    // The bound is inclusive so that a path ending in '/' yields a last, empty component, which
    // adds nothing; "a/b/" keeps its slash.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string component = path.substr(start, end - start);
        std::string next = component;
        if (matching && !component.empty() && component != "." && component != "..") {
            const std::string candidate = resolved + component;
            // An exact spelling wins over another entry that differs only in case.
            if (!Exists(candidate)) {
                const std::string found = FindIgnoringCase(resolved, component);
                if (found.empty())
                    matching = false;
                else
                    next = found;
            }
        }
        resolved += next;
        if (end < path.size()) resolved += '/';
        start = end + 1;
    }
    return resolved;
}

bool IsDirectory(const std::string& path) {
    struct stat info;
    return ::stat(ResolvePath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

File OpenForReading(const std::string& path) {
    const std::string resolved = ResolvePath(path);
    struct stat info;
    // On Linux fopen can open a directory for reading and only the reads fail, so directories are
    // refused here.
    if (::stat(resolved.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return nullptr;
    return File(std::fopen(resolved.c_str(), "rb"));
}

bool CanOpenForReading(const std::string& path) { return OpenForReading(path) != nullptr; }

bool IdentifyFile(std::FILE* file, FileIdentity& identity) {
    struct stat info;
    if (!file || ::fstat(::fileno(file), &info) != 0) return false;
    identity = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
    return true;
}

bool ReadLine(std::FILE* file, std::string& line, size_t capacity) {
    line.clear();
    if (!file || capacity < 2) return false;
    const size_t limit = capacity - 1;
    int c = 0;
    while (line.size() < limit && (c = std::fgetc(file)) != EOF) {
        if (c == '\r') {
            // One character of lookahead tells CR LF from a lone CR, which stays in the line. With
            // capacity 4, "abc" CR LF gives "abc", and the next call gives the line end alone.
            const int next = std::fgetc(file);
            if (next == '\n') {
                line += '\n';
                return true;
            }
            if (next != EOF) std::ungetc(next, file);
        } else if (c == '\n') {
            line += '\n';
            return true;
        }
        line += static_cast<char>(c);
    }
    // A last line without a line end still counts as read; only a call that got nothing returns
    // false.
    return !line.empty();
}

bool ReadToEnd(std::FILE* file, std::vector<uint8_t>& bytes, size_t limit) {
    if (!file) return false;
    uint8_t block[16384];
    try {
        size_t got = 0;
        while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
            // The size is compared first so that the subtraction cannot wrap. Bytes already in the
            // vector count: with 8 held and a limit of 10, a block of 3 is refused. Blocks
            // appended earlier stay in the vector.
            if (bytes.size() > limit || got > limit - bytes.size()) return false;
            bytes.insert(bytes.end(), block, block + got);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    // fread returns 0 both at the end and on an error; ferror separates them.
    return !std::ferror(file);
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, size_t limit) {
    bytes.clear();
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) return false;
    // Only a regular file is read; its size is checked and made room for at once.
    struct stat info;
    if (::fstat(::fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (static_cast<uintmax_t>(info.st_size) > limit) return false;
    try {
        bytes.reserve(static_cast<size_t>(info.st_size));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The limit is passed on because the file may grow after its size was taken.
    return ReadToEnd(file.get(), bytes, limit);
}

bool MatchMask(const std::string& name, const std::string& mask) {
    if (MatchFrom(name.c_str(), mask.c_str())) return true;
    // "name.*" also matches "name" without any extension.
    if (mask.size() >= 2 && mask.compare(mask.size() - 2, 2, ".*") == 0 &&
        name.find('.') == std::string::npos)
        return MatchFrom(name.c_str(), mask.substr(0, mask.size() - 2).c_str());
    return false;
}

bool ListDirectory(const std::string& directory, const std::string& mask,
                   std::vector<DirEntry>& entries) {
    entries.clear();
    // An empty name would stay empty through ResolvePath, and opendir fails on that.
    const std::string resolved = ResolvePath(directory.empty() ? "." : directory);
    DIR* dir = ::opendir(resolved.c_str());
    if (!dir) return false;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!MatchMask(name, mask)) continue;
        DirEntry item;
        item.name = name;
        struct stat info;
        const std::string full = resolved + "/" + name;
        // An entry that stat cannot follow, such as a dangling link, is still listed, with time 0
        // and not as a directory.
        if (::stat(full.c_str(), &info) == 0) {
            item.writeTimeNs = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 +
                               info.st_mtim.tv_nsec;
            item.isDirectory = S_ISDIR(info.st_mode);
        }
        entries.push_back(std::move(item));
    }
    ::closedir(dir);
    return true;
}

std::string CurrentDirectory() {
    std::vector<char> buffer(4096);
    while (!::getcwd(buffer.data(), buffer.size())) {
        // ERANGE means only that the buffer is too short, so it is doubled; other errors give an
        // empty string.
        if (errno != ERANGE) return std::string();
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

}  // namespace platform::fs
