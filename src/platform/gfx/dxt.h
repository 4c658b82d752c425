// Decoders of the three block-compressed texel formats: each block is 4 x 4
// texels; the output is straight alpha with the bytes B, G, R, A.
#pragma once

#include <cstdint>

namespace platform::gfx {

enum class BlockFormat { Dxt1, Dxt3, Dxt5 };

constexpr uint32_t BlockBytes(BlockFormat format) { return format == BlockFormat::Dxt1 ? 8 : 16; }

// Decodes one block into 16 texels, row by row (`out` holds 64 bytes).
void DecodeBlock(BlockFormat format, const uint8_t* block, uint8_t* out);

// Decodes a whole image of `width` x `height` texels whose blocks lie row after
// row, `blockPitch` bytes apart, into 32-bit texels `outPitch` bytes apart.
// Texels of the last blocks beyond the image are dropped.
void DecodeBlocks(BlockFormat format, const uint8_t* blocks, uint32_t blockPitch, uint32_t width,
                  uint32_t height, uint8_t* out, uint32_t outPitch);

}  // namespace platform::gfx
