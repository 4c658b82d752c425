// A temporary directory that is removed with everything in it when the object goes.
#pragma once

#include <string>

namespace testing_support {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    // Writes a file (creating its directories) below the directory; returns its full path.
    std::string Write(const std::string& relativePath, const std::string& contents) const;
    std::string MakeDir(const std::string& relativePath) const;

private:
    std::string path_;
};

}  // namespace testing_support
