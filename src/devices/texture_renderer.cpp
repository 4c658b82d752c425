/*
 * Takes a video format, remembers its picture size and row pitch, and then writes each sample into
 * level 0 of the texture. SetMediaType has to come before the first sample: DoRenderSample works
 * from the size and pitch stored there, and while they are zero it copies no rows.
 */
#include "devices/texture_renderer.h"

#include "devices/movie_player.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace gfx = platform::gfx;
namespace video = platform::video;

const video::ClassId CTextureRenderer::kClassId = {
    0x71771540, 0x2017, 0x11cf, {0xae, 0x26, 0x00, 0x20, 0xaf, 0xd7, 0x97, 0x67}};

CTextureRenderer::CTextureRenderer(gfx::Ref<gfx::Texture> texture, MovieParameters& parameters,
                                   video::Result& result)
    : BaseVideoRenderer(kClassId, nullptr, result), texture_(std::move(texture)), parameters_(parameters) {
    result = video::Result::Ok;
}

CTextureRenderer::~CTextureRenderer() = default;

video::Result CTextureRenderer::SetMediaType(const video::MediaType* type) {
    if (!type) return video::Result::Pointer;
    const int64_t width = std::max<int64_t>(type->videoInfo.width, 0);
    // The absolute value is taken in 64 bits because INT32_MIN has no positive int32_t
    // counterpart; the clamp then turns 2147483648 into 2147483647.
    const int64_t height = std::min<int64_t>(std::llabs(static_cast<int64_t>(type->videoInfo.height)), INT32_MAX);
    // Rounds the row up to a multiple of 4: a width of 5 gives 15 bytes, 15 + 3 = 18, and clearing
    // the low two bits leaves 16.
    sourcePitch = static_cast<uint32_t>((width * 3 + 3) & ~int64_t{3});
    videoWidth = static_cast<int32_t>(width);
    videoHeight = static_cast<int32_t>(height);
    parameters_.videoWidth = videoWidth;
    parameters_.videoHeight = videoHeight;
    return video::Result::Ok;
}

video::Result CTextureRenderer::DoRenderSample(video::MediaSample* sample) {
    if (!sample) return video::Result::Pointer;
    if (!texture_) return video::Result::Unexpected;
    uint8_t* source = nullptr;
    if (video::Failed(sample->GetPointer(&source))) return video::Result::Fail;
    gfx::SurfaceDesc desc;
    gfx::LockedRect lock;
    // The lock comes last in the condition, so a refused texture is not left locked. Four bytes a
    // texel are required because the loop writes one uint32_t for each.
    if (texture_->GetLevelDesc(0, desc) != gfx::Result::Ok || gfx::BytesPerTexel(desc.format) != 4 ||
        texture_->LockRect(0, lock, nullptr, 0) != gfx::Result::Ok)
        return video::Result::Fail;

    // A picture larger than the texture keeps its top-left part; rows the
    // sample does not hold in full are not read.
    const int32_t shownWidth = std::min<int32_t>(videoWidth, static_cast<int32_t>(desc.width));
    const int64_t rowsHeld = sourcePitch ? sample->GetSize() / sourcePitch : 0;
    const int32_t rows = static_cast<int32_t>(std::min<int64_t>(videoHeight, rowsHeld));
    for (int32_t r = 0; r < rows; ++r) {
        // Source rows run bottom-up: row r is picture row (height - 1 - r) from the top.
        const int32_t target = videoHeight - 1 - r;
        // Targets fall as r grows, so the rows below the texture come first and must be skipped,
        // not end the loop: with 480 rows and a texture 256 high, rows 0 to 223 are skipped and
        // row 224 lands on 255.
        if (target >= static_cast<int32_t>(desc.height)) continue;
        const uint8_t* in = source + static_cast<size_t>(r) * sourcePitch;
        auto* out = reinterpret_cast<uint32_t*>(lock.bits + static_cast<size_t>(target) * static_cast<size_t>(lock.pitch));
        for (int32_t x = 0; x < shownWidth; ++x, in += 3)
            out[x] = 0xFF000000u | uint32_t{in[2]} << 16 | uint32_t{in[1]} << 8 | in[0];
    }
    return texture_->UnlockRect(0) == gfx::Result::Ok ? video::Result::Ok : video::Result::Fail;
}

video::Result CTextureRenderer::CheckMediaType(const video::MediaType* type) {
    if (!type) return video::Result::Pointer;
    if (type->formatType != video::FormatType::VideoInfo) return video::Result::InvalidArg;
    if (type->majorType != video::MajorType::Video || type->subType != video::SubType::Rgb24)
        return video::Result::Fail;
    return video::Result::Ok;
}
