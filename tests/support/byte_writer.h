// Little-endian pieces of binary data files, gzip compression, saving and loading, for
// the fixture writers and for tests that build files byte by byte. Free of
// GoogleTest.
#pragma once

#include <cstdint>
#include <string>

namespace testing_support {

void PutInt16(std::string& out, int16_t value);
void PutInt32(std::string& out, int32_t value);
void PutUint32(std::string& out, uint32_t value);
void PutFloat(std::string& out, float value);
// `count` bytes of `value`.
void PutBytes(std::string& out, size_t count, char value = 0);

// The bytes compressed in the gzip format.
std::string GzipBytes(const std::string& bytes);

// Writes bytes to a file; false when it cannot be written.
bool SaveBytes(const std::string& path, const std::string& bytes);
// The whole file; empty when it cannot be read.
std::string LoadBytes(const std::string& path);

}  // namespace testing_support
