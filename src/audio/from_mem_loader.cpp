/*
 * Serves PCM reads from one byte array, which the public constructor fills from another loader in
 * a single read. Clone goes through the private constructor, which keeps the array and leaves
 * position at 0, so each clone reads at its own pace.
 */
#include "audio/from_mem_loader.h"

#include "zendro/exception.h"

#include <algorithm>
#include <cstring>

namespace Snd {

namespace {
constexpr const char* kUnit = "frommemloader";
}

FromMemLoader::FromMemLoader(SoundLoader& source)
    : bytes(new uint8_t[source.GetSize()]()), size(source.GetSize()), format(*source.GetFormat()) {
    if (size > 0) source.Read(bytes.Get(), size);
}

FromMemLoader::FromMemLoader(const Zendro::RefPtr<uint8_t>& bytes, uint32_t size, const WaveFormat& format)
    : bytes(bytes), size(size), format(format) {}

FromMemLoader::~FromMemLoader() = default;

bool FromMemLoader::Open(const std::string&) {
    Zendro::ThrowException(0, "Nonsensical method for this implementation", kUnit, __LINE__);
}

void FromMemLoader::Close() {
    Zendro::ThrowException(0, "Nonsensical method for this implementation", kUnit, __LINE__);
}

uint32_t FromMemLoader::Read(void* destination, uint32_t count) {
    // position never exceeds size, so the subtraction cannot wrap: with size 100 and position 90,
    // a request for 40 gives 10, and the next one 0.
    count = std::min(count, size - position);
    if (count == 0) return 0;
    std::memcpy(destination, bytes.Get() + position, count);
    position += count;
    return count;
}

void FromMemLoader::Seek(uint32_t offset) {
    // With no bytes there is no last byte: the position stays 0.
    position = offset < size ? offset : (size > 0 ? size - 1 : 0);
}

SoundLoader* FromMemLoader::Clone() { return new FromMemLoader(bytes, size, format); }

}  // namespace Snd
