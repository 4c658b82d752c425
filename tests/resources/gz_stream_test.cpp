// igzstream: gzip and plain files read alike, names resolved like data files,
// refused opens leave the stream bad, put-back across refills, and the write side.
#include "resources/gz_stream.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <string>

namespace {

using testing_support::TempDir;

constexpr auto kBinaryInput = std::ios::in | std::ios::binary;

// Every byte value, over several refills of the stream's buffer.
std::string Pattern(size_t size) {
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    return data;
}

// Written with zlib itself, so the stream is checked against the library.
std::string WriteGzip(const TempDir& dir, const std::string& name, const std::string& data) {
    const std::string path = dir.Path() + "/" + name;
    gzFile file = gzopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    EXPECT_EQ(gzwrite(file, data.data(), static_cast<unsigned>(data.size())), static_cast<int>(data.size()));
    gzclose(file);
    return path;
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads `size` bytes with a block read; what arrived.
std::string ReadBlock(std::istream& stream, size_t size) {
    std::string data(size, '\0');
    stream.read(data.data(), static_cast<std::streamsize>(size));
    data.resize(static_cast<size_t>(stream.gcount()));
    return data;
}

TEST(GzStream, GzipAndPlainFilesGiveTheSameBytes) {
    TempDir dir;
    const std::string data = Pattern(1000);
    const std::string gzipPath = WriteGzip(dir, "packed.zt30", data);
    ASSERT_NE(ReadFileBytes(gzipPath).substr(0, 2), data.substr(0, 2));
    for (const std::string& path : {dir.Write("plain.at", data), gzipPath}) {
        igzstream stream(path.c_str(), kBinaryInput);
        ASSERT_TRUE(stream.good()) << path;
        EXPECT_EQ(ReadBlock(stream, 400), data.substr(0, 400)) << path;
        EXPECT_EQ(ReadBlock(stream, 1000), data.substr(400)) << path;  // a short read at the end
        EXPECT_TRUE(stream.eof());
        EXPECT_TRUE(stream.fail());
    }
    igzstream empty(dir.Write("empty.at", "").c_str(), kBinaryInput);
    EXPECT_TRUE(empty.good());
    EXPECT_EQ(empty.get(), std::char_traits<char>::eof());
}

TEST(GzStream, NamesResolveLikeDataFiles) {
    TempDir dir;
    dir.Write("Data/Hero.AT", "abc");
    igzstream stream((dir.Path() + "/data\\hero.at").c_str(), kBinaryInput);
    EXPECT_EQ(ReadBlock(stream, 10), "abc");
}

TEST(GzStream, RefusedOpensLeaveTheStreamBad) {
    TempDir dir;
    const std::string file = dir.Write("file.at", "content");
    const std::string directory = dir.MakeDir("folder");
    struct Case {
        const char* what;
        std::string path;
        std::ios::openmode mode;
    };
    const Case cases[] = {
        {"missing file", dir.Path() + "/none.at", kBinaryInput},
        {"directory", directory, kBinaryInput},
        {"input with output", file, std::ios::in | std::ios::out | std::ios::binary},
        {"at end", file, kBinaryInput | std::ios::ate},
        {"append", file, kBinaryInput | std::ios::app},
        {"neither input nor output", file, std::ios::binary},
    };
    for (const Case& c : cases) {
        igzstream stream(c.path.c_str(), c.mode);
        EXPECT_TRUE(stream.bad()) << c.what;
        EXPECT_EQ(ReadBlock(stream, 4), "") << c.what;
    }
    EXPECT_EQ(ReadFileBytes(file), "content");  // no refused open touched the file
}

TEST(GzStream, PutBackKeepsTheLastCharactersOverARefill) {
    TempDir dir;
    const std::string data = Pattern(600);
    const std::string path = WriteGzip(dir, "a.zt30", data);
    {
        // 300 bytes: the second read of the buffer has just begun, so its one
        // character and the four kept from the first read can go back.
        igzstream stream(path.c_str(), kBinaryInput);
        ASSERT_EQ(ReadBlock(stream, 300), data.substr(0, 300));
        for (int i = 0; i < 5; ++i) EXPECT_TRUE(stream.unget()) << i;
        EXPECT_EQ(ReadBlock(stream, 10), data.substr(295, 10));
    }
    {
        igzstream stream(path.c_str(), kBinaryInput);
        ReadBlock(stream, 300);
        for (int i = 0; i < 5; ++i) stream.unget();
        EXPECT_FALSE(stream.unget());
        EXPECT_TRUE(stream.bad());
    }
    {
        // A last read shorter than the kept characters, then the end: the
        // characters before it still come back in order.
        const std::string shortPath = dir.Write("short.at", data.substr(0, 301));
        igzstream stream(shortPath.c_str(), kBinaryInput);
        ASSERT_EQ(ReadBlock(stream, 301), data.substr(0, 301));
        EXPECT_EQ(stream.get(), std::char_traits<char>::eof());
        stream.clear();
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(stream.unget()) << i;
        EXPECT_EQ(ReadBlock(stream, 10), data.substr(297, 4));
    }
}

TEST(GzStream, TruncatedGzipEndsTheRead) {
    TempDir dir;
    const std::string data = Pattern(5000);
    const std::string packed = ReadFileBytes(WriteGzip(dir, "full.zt30", data));
    const std::string cut = dir.Write("cut.zt30", packed.substr(0, packed.size() / 2));
    igzstream stream(cut.c_str(), kBinaryInput);
    const std::string got = ReadBlock(stream, data.size());
    EXPECT_LT(got.size(), data.size());
    EXPECT_EQ(got, data.substr(0, got.size()));
    EXPECT_TRUE(stream.fail());
}

TEST(GzStream, BufferOpenedForOutputWritesGzip) {
    TempDir dir;
    const std::string path = dir.Path() + "/written.gz";
    const std::string data = Pattern(1000);
    {
        gzstreambuf buffer;
        ASSERT_EQ(buffer.Open(path.c_str(), std::ios::out | std::ios::binary), &buffer);
        EXPECT_EQ(buffer.Open(path.c_str(), std::ios::out | std::ios::binary), nullptr);  // already open
        std::ostream out(&buffer);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        EXPECT_TRUE(out.good());
        // Closing flushes what is still buffered.
    }
    EXPECT_EQ(ReadFileBytes(path).substr(0, 2), "\x1f\x8b");
    igzstream stream(path.c_str(), kBinaryInput);
    EXPECT_EQ(ReadBlock(stream, 2000), data);
}

}  // namespace
