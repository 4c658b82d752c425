// Loading an at30 atlas of 64 frames in four 1024 x 1024 PNG textures,
// against decoding the same four PNGs with libpng alone: the container's own
// work (records, shapes, texture creation) should add little to the decode.
#include "core/game.h"
#include "devices/graphic_device.h"
#include "resources/image_container.h"
#include "support/at_file_writer.h"
#include "support/engine_fixture.h"
#include "support/plain_image_writer.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace testing_support;

constexpr int32_t kTextureSide = 1024;
constexpr int32_t kTextures = 4;
constexpr int32_t kFramesPerTexture = 16;  // a 4 x 4 grid of 256 x 256 cells
constexpr int32_t kCell = kTextureSide / 4;

// A texture of soft shapes, so that the PNGs compress like drawn sprites do.
std::string AtlasTexture(int32_t index) {
    TestPicture picture = SolidPicture(kTextureSide, kTextureSide, 0);
    for (int32_t cell = 0; cell < kFramesPerTexture; ++cell) {
        const int32_t left = (cell % 4) * kCell, top = (cell / 4) * kCell;
        for (int32_t y = 16; y < kCell - 16; ++y)
            for (int32_t x = 16 + (y * (cell + index)) % 32; x < kCell - 16; ++x)
                picture.Set(left + x, top + y,
                            0xFF000000u | static_cast<uint32_t>((x * 3 + y) & 0xFF) << 16 |
                                static_cast<uint32_t>((y * 5 + cell * 16) & 0xFF) << 8 |
                                static_cast<uint32_t>((index * 60 + x) & 0xFF));
    }
    return EncodePng(picture);
}

struct Atlas {
    AtFile file;
    std::vector<size_t> textureOffsets;  // where each PNG begins in the at30 file
    std::string bytes;
};

Atlas MakeAtlas() {
    Atlas atlas;
    for (int32_t t = 0; t < kTextures; ++t) {
        atlas.file.textures.push_back(AtlasTexture(t));
        for (int32_t cell = 0; cell < kFramesPerTexture; ++cell) {
            AtFrame frame;
            frame.texture = t;
            frame.x = (cell % 4) * kCell;
            frame.y = (cell / 4) * kCell;
            frame.width = frame.height = kCell;
            frame.hotspotX = kCell / 2;
            frame.hotspotY = kCell - 1;
            frame.polygons = {RectanglePolygon(16, 16, kCell - 16.0f, kCell - 16.0f),
                              RectanglePolygon(100, 100, 120, 120, 0)};
            atlas.file.frames.push_back(frame);
        }
    }
    atlas.file.layers = {{"all", 1, kTextures * kFramesPerTexture}};
    atlas.bytes = EncodeAt30(atlas.file);
    size_t offset = atlas.bytes.size();
    for (auto it = atlas.file.textures.rbegin(); it != atlas.file.textures.rend(); ++it) offset -= it->size();
    for (const std::string& texture : atlas.file.textures) {
        atlas.textureOffsets.push_back(offset);
        offset += texture.size();
    }
    return atlas;
}

// Decodes the PNG at the file's position the way textures are decoded: 8-bit
// B, G, R, A rows into new memory, as each texture is; the position ends after
// the image.
bool DecodePng(std::FILE* file, std::unique_ptr<png_byte[]>& pixels) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        png_set_strip_16(png);
        png_set_expand(png);
        png_set_gray_to_rgb(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_set_bgr(png);
        png_read_update_info(png, info);
        const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
        const size_t rowBytes = png_get_rowbytes(png, info);
        pixels.reset(new png_byte[rowBytes * height]);  // left uninitialised: libpng writes every byte
        std::vector<png_bytep> rows(height);
        for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels.get() + rowBytes * y;
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        ok = width == static_cast<png_uint_32>(kTextureSide);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}

class AtlasFiles {
public:
    AtlasFiles() : atlas_(MakeAtlas()) {
        engine_.Start("");
        // Textures are made on the open device, as after setGraphics.
        engine_.Game().graphicDevice->Init(64, 48, false, false, "bench", nullptr, nullptr);
        path_ = engine_.WriteFile("data/atlas.at30", atlas_.bytes);
    }
    const std::string& Path() const { return path_; }
    const Atlas& Content() const { return atlas_; }

private:
    EngineFixture engine_;
    Atlas atlas_;
    std::string path_;
};

void BM_LoadAt30Atlas(benchmark::State& state) {
    AtlasFiles files;
    for (auto _ : state) {
        ImageContainer container(files.Path(), 0, 0, kLoadEverything);
        if (container.frames.size() != static_cast<size_t>(kTextures * kFramesPerTexture) ||
            container.textures.size() != static_cast<size_t>(kTextures))
            state.SkipWithError("the atlas did not load");
        benchmark::DoNotOptimize(container.shapes.data());
    }
    state.SetItemsProcessed(state.iterations() * kTextures);
}
BENCHMARK(BM_LoadAt30Atlas)->Unit(benchmark::kMillisecond);

void BM_DecodeAtlasPngsWithLibpng(benchmark::State& state) {
    AtlasFiles files;
    for (auto _ : state) {
        std::FILE* file = std::fopen(files.Path().c_str(), "rb");
        std::vector<std::unique_ptr<png_byte[]>> textures(files.Content().textureOffsets.size());
        for (size_t t = 0; t < textures.size(); ++t) {
            std::fseek(file, static_cast<long>(files.Content().textureOffsets[t]), SEEK_SET);
            if (!DecodePng(file, textures[t])) state.SkipWithError("a texture did not decode");
            benchmark::DoNotOptimize(textures[t].get());
        }
        std::fclose(file);
    }
    state.SetItemsProcessed(state.iterations() * kTextures);
}
BENCHMARK(BM_DecodeAtlasPngsWithLibpng)->Unit(benchmark::kMillisecond);

}  // namespace
