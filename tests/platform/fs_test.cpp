#include "platform/fs/fs.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using testing_support::TempDir;

TEST(Fs, ResolvesSeparatorsAndCase) {
    TempDir dir;
    dir.Write("Data/Images/Hero.AT", "x");
    const std::string base = dir.Path() + "/";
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

    const std::string longPath = dir.Write("long.txt", std::string(1500, 'a') + "\n");
    platform::fs::File longFile = platform::fs::OpenForReading(longPath);
    ASSERT_TRUE(platform::fs::ReadLine(longFile.get(), line));
    EXPECT_EQ(line.size(), 999u);
    ASSERT_TRUE(platform::fs::ReadLine(longFile.get(), line));
    EXPECT_EQ(line, std::string(501, 'a') + "\n");
}

TEST(Fs, MasksMatchLikeTheGameExpects) {
    struct Case {
        const char* name;
        const char* mask;
        bool match;
    };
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
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"B.TXT", "a.txt"}));
    EXPECT_FALSE(platform::fs::ListDirectory(dir.Path() + "/none", "*", entries));
}

}  // namespace
