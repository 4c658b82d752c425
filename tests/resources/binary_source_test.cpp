// The content of a stream held in memory: kept up to a limit, read and
// passed over across its blocks, never beyond its end.
#include "resources/binary_source.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

TEST(ContentSource, HoldsAStreamUpToItsLimitAndReadsAcrossBlocks) {
    std::string bytes((size_t{3} << 20) + 5, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
    std::istringstream stream(bytes);
    ContentSource source;
    ASSERT_TRUE(source.Fill(stream, bytes.size()));
    EXPECT_EQ(*source.Remaining(), bytes.size());

    const size_t block = size_t{1} << 20;
    ASSERT_TRUE(source.Skip(block - 3));
    char across[10];
    ASSERT_TRUE(source.Read(across, sizeof across));
    EXPECT_EQ(std::string(across, sizeof across), bytes.substr(block - 3, sizeof across));
    ASSERT_TRUE(source.Skip(bytes.size() - block - 7 - 4));
    char last[4];
    EXPECT_FALSE(source.Read(last, 5 > sizeof last ? sizeof last + 1 : 5));
    ASSERT_TRUE(source.Read(last, sizeof last));
    EXPECT_EQ(std::string(last, sizeof last), bytes.substr(bytes.size() - 4));
    EXPECT_EQ(*source.Remaining(), 0u);
    EXPECT_FALSE(source.Skip(1));

    // One byte more than the limit, and nothing is kept.
    std::istringstream larger(bytes);
    ContentSource limited;
    EXPECT_FALSE(limited.Fill(larger, bytes.size() - 1));
    EXPECT_EQ(*limited.Remaining(), 0u);
    std::istringstream empty;
    EXPECT_TRUE(limited.Fill(empty, 16));
    EXPECT_EQ(*limited.Remaining(), 0u);
}

}  // namespace
