/*
 * Appends numbers to a string as little-endian bytes whatever the host's byte order, and
 * compresses, saves and loads such strings whole. The integer and float writers all pass through
 * one helper that takes the value as unsigned bits.
 */
#include "support/byte_writer.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace testing_support {

namespace {

// Lowest byte first: 0x0102 in 2 bytes becomes 02 01. At most 4 bytes may be asked for, as a
// larger shift would exceed the width of value.
void PutLittleEndian(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

void PutInt16(std::string& out, int16_t value) {
    PutLittleEndian(out, static_cast<uint16_t>(value), 2);
}

void PutInt32(std::string& out, int32_t value) { PutLittleEndian(out, static_cast<uint32_t>(value), 4); }

void PutUint32(std::string& out, uint32_t value) { PutLittleEndian(out, value, 4); }

void PutFloat(std::string& out, float value) {
    uint32_t bits = 0;
    // Copies the bit pattern rather than converting the number: 1.0f is 0x3F800000, written 00 00
    // 80 3F.
    std::memcpy(&bits, &value, sizeof bits);
    PutLittleEndian(out, bits, 4);
}

void PutBytes(std::string& out, size_t count, char value) { out.append(count, value); }

std::string GzipBytes(const std::string& bytes) {
    z_stream stream{};
    // 15 window bits + 16: a gzip header and trailer instead of zlib's.
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    // Room for the worst case lets a single deflate call finish the stream, so no output loop is
    // needed.
    std::string out(deflateBound(&stream, bytes.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    // Trims the unused room; total_out is read before deflateEnd releases the stream.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : std::string();
}

bool SaveBytes(const std::string& path, const std::string& bytes) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) return false;
    // A short write gives false, as does a failed open.
    return std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}

std::string LoadBytes(const std::string& path) {
    // A file that cannot be opened yields an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace testing_support
