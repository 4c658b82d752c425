/*
 * Checks the file helpers against real files: paths with either separator and in another case,
 * lines and whole files read up to a limit, name masks, and directory listings. Each test that
 * touches the disk builds its own temporary directory, writes the files it needs there and reads
 * them back through platform::fs. No test leans on another, and the mask test works on plain
 * strings.
 */
#include "platform/fs/fs.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

using testing_support::TempDir;

TEST(Fs, ResolvesSeparatorsAndCase) {
    TempDir dir;
    dir.Write("Data/Images/Hero.AT", "x");
    const std::string base = dir.Path() + "/";
    // The answer takes its spelling from the disk: data finds Data and images finds Images, while
    // the exact part before them comes back unchanged.
    EXPECT_EQ(platform::fs::ResolvePath(base + "data\\images\\hero.at"), base + "Data/Images/Hero.AT");
    EXPECT_EQ(platform::fs::ResolvePath(base + "DATA/IMAGES/HERO.at"), base + "Data/Images/Hero.AT");
    // A missing file keeps the part that matched nothing as given.
    EXPECT_EQ(platform::fs::ResolvePath(base + "data/missing/x.at"), base + "Data/missing/x.at");
    EXPECT_TRUE(platform::fs::CanOpenForReading(base + "data\\IMAGES\\hero.at"));
    EXPECT_FALSE(platform::fs::CanOpenForReading(base + "data/images"));  // a directory
    EXPECT_FALSE(platform::fs::CanOpenForReading(base + "data/images/none"));
}

TEST(Fs, ReadLineDropsCarriageReturnsAndKeepsTheLimit) {
    TempDir dir;
    const std::string path = dir.Write("t.txt", "one\r\ntwo\rthree\nlast");
    platform::fs::File file = platform::fs::OpenForReading(path);
    ASSERT_TRUE(file);
    std::string line;
    ASSERT_TRUE(platform::fs::ReadLine(file.get(), line));
    EXPECT_EQ(line, "one\n");
    ASSERT_TRUE(platform::fs::ReadLine(file.get(), line));
    EXPECT_EQ(line, "two\rthree\n");  // a lone CR is text
    ASSERT_TRUE(platform::fs::ReadLine(file.get(), line));
    EXPECT_EQ(line, "last");
    EXPECT_FALSE(platform::fs::ReadLine(file.get(), line));

    // A line too long for one call comes in pieces: 1500 letters give 999, then the remaining 501
    // with the line feed. A piece without a line feed is therefore either unfinished or the file's
    // last line.
    const std::string longPath = dir.Write("long.txt", std::string(1500, 'a') + "\n");
    platform::fs::File longFile = platform::fs::OpenForReading(longPath);
    ASSERT_TRUE(platform::fs::ReadLine(longFile.get(), line));
    EXPECT_EQ(line.size(), 999u);
    ASSERT_TRUE(platform::fs::ReadLine(longFile.get(), line));
    EXPECT_EQ(line, std::string(501, 'a') + "\n");
}

// Files larger than one read block, up to the limit and one byte past it.
TEST(Fs, WholeFilesAreReadUpToTheirLimit) {
    TempDir dir;
    std::string contents(40000, '\0');
    // Since 7 is odd, i * 7 runs through all 256 byte values, zero and line ends among them, so a
    // read that treated the file as text would show.
    for (size_t i = 0; i < contents.size(); ++i) contents[i] = static_cast<char>(i * 7);
    const std::string path = dir.Write("data.bin", contents);
    std::vector<uint8_t> bytes = {1, 2, 3};
    ASSERT_TRUE(platform::fs::ReadWholeFile(path, bytes, contents.size()));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), contents);  // what was in `bytes` went
    // The limit is inclusive: 40000 bytes pass a limit of 40000 and fail one of 39999.
    EXPECT_FALSE(platform::fs::ReadWholeFile(path, bytes, contents.size() - 1));
    EXPECT_FALSE(platform::fs::ReadWholeFile(dir.Path() + "/none", bytes));
    EXPECT_FALSE(platform::fs::ReadWholeFile(dir.Path(), bytes));  // a directory
    EXPECT_TRUE(platform::fs::ReadWholeFile(dir.Write("empty", ""), bytes));
    EXPECT_TRUE(bytes.empty());

    // From an open file's position on, appended; the limit counts what was there.
    platform::fs::File file = platform::fs::OpenForReading(path);
    ASSERT_EQ(std::fseek(file.get(), 39000, SEEK_SET), 0);
    // One byte is already there and 1000 follow from offset 39000, so 1001 is the smallest limit
    // that works; 1000, further down, is refused.
    bytes = {9};
    ASSERT_TRUE(platform::fs::ReadToEnd(file.get(), bytes, 1001));
    ASSERT_EQ(bytes.size(), 1001u);
    EXPECT_EQ(bytes[0], 9);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.end()), contents.substr(39000));
    ASSERT_EQ(std::fseek(file.get(), 39000, SEEK_SET), 0);
    bytes = {9};
    EXPECT_FALSE(platform::fs::ReadToEnd(file.get(), bytes, 1000));
}

TEST(Fs, MasksMatchLikeTheGameExpects) {
    struct Case {
        const char* name;
        const char* mask;
        bool match;
    };
    // A question mark stands for exactly one character, so save?.dat misses save12.dat; *.* also
    // takes names without a dot, such as readme; and a star may match nothing, as the last one in
    // a*c* does on abc.
    const Case cases[] = {
        {"Save1.DAT", "*.dat", true}, {"save1.dat", "SAVE?.*", true}, {"save12.dat", "save?.dat", false},
        {"readme", "*.*", true},      {"readme", "*.txt", false},     {".", "*", true},
        {"..", "*.*", true},          {"a.b.c", "*.c", true},         {"abc", "a*c*", true},
        {"ab", "a?c", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::fs::MatchMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
}

TEST(Fs, ListDirectoryFiltersByMask) {
    TempDir dir;
    dir.Write("a.txt", "1");
    dir.Write("B.TXT", "22");
    dir.Write("c.dat", "3");
    std::vector<platform::fs::DirEntry> entries;
    ASSERT_TRUE(platform::fs::ListDirectory(dir.Path(), "*.txt", entries));
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    // The test does not count on the order of a listing. Sorting by byte value puts capitals
    // first, hence B.TXT before a.txt.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"B.TXT", "a.txt"}));
    EXPECT_FALSE(platform::fs::ListDirectory(dir.Path() + "/none", "*", entries));
}

}  // namespace
