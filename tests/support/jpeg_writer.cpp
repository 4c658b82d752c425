/*
 * Encodes a picture wholly in memory: its pixels pass through an SDL surface into an oversized
 * string, which is then cut to the bytes written.
 */
#include "support/jpeg_writer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace testing_support {

std::string EncodeJpeg(const TestPicture& picture) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, picture.width, picture.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return {};
    // Rows are copied one by one because SDL may pad them, making the pitch larger than width * 4.
    for (int32_t y = 0; y < picture.height; ++y)
        std::memcpy(static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch,
                    picture.pixels.data() + static_cast<size_t>(y) * picture.width,
                    static_cast<size_t>(picture.width) * 4);
    // A JPEG at the best quality holds less than four bytes a pixel besides its tables.
    std::string out(static_cast<size_t>(picture.width) * picture.height * 4 + 4096, '\0');
    SDL_RWops* rw = SDL_RWFromMem(out.data(), static_cast<int>(out.size()));
    const bool saved = rw && IMG_SaveJPG_RW(surface, rw, 0, 100) == 0;
    // The stream position after saving is the encoded length, so it must be read before the close.
    const Sint64 size = rw ? SDL_RWtell(rw) : 0;
    if (rw) SDL_RWclose(rw);
    SDL_FreeSurface(surface);
    if (!saved || size <= 0) return {};
    out.resize(static_cast<size_t>(size));
    return out;
}

}  // namespace testing_support
