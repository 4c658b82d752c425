// CD3DImage: the image on the software graphics device: one texture level of
// A8R8G8B8 texels (or the DXT5 texture of a DDS stream image, whose pixels can
// be read through a decoded copy but not written), with its sizes, offset pair
// and lock.
#pragma once

#include "devices/image.h"
#include "platform/gfx/ref.h"
#include "platform/gfx/texture.h"

class CD3DImage : public VImage {
public:
    CD3DImage() = default;
    ~CD3DImage() override = default;
    CD3DImage(const CD3DImage&) = delete;
    CD3DImage& operator=(const CD3DImage&) = delete;

    int32_t Placeholder0() override { return 0; }
    void Placeholder1(int32_t) override {}
    bool LoadFromFile(const std::string& path) override;
    bool LoadFromStream(FILE* file) override;
    bool Release() override;
    void Placeholder5() override {}
    VImage* CreateScaledCopy(double scaleX, double scaleY) override;
    void Placeholder7(int32_t) override {}
    bool CopyRect(int32_t srcX, int32_t srcY, int32_t width, int32_t height, VImage* destination, int32_t dstX,
                  int32_t dstY, int32_t ignored1, int32_t ignored2) override;
    bool BlitAlpha(int32_t srcX, int32_t srcY, int32_t width, int32_t height, VImage* destination, int32_t dstX,
                   int32_t dstY, int32_t ignored1, int32_t ignored2) override;
    bool BlitKey(int32_t srcX, int32_t srcY, int32_t width, int32_t height, VImage* destination, int32_t dstX,
                 int32_t dstY, int32_t ignored1, int32_t ignored2, uint32_t keyColour) override;
    bool ColorizeWhite(uint32_t colour) override;
    bool Create(int32_t width, int32_t height) override;
    // Fails, leaving the lock as it is, when the image is locked already.
    bool Lock() override;
    bool Unlock() override;
    uint32_t* GetPixel(uint32_t* out, int32_t x, int32_t y) override;
    void SetPixel(uint32_t colour, int32_t x, int32_t y) override;
    int32_t GetWidth() override { return width; }
    int32_t GetHeight() override { return height; }
    // False, copying nothing, when the image is not locked.
    bool ReadPixels(void* buffer, int32_t ignored) override;
    void SetSize(int32_t a, int32_t b) override {
        offsetA = a;
        offsetB = b;
    }
    void GetSize(int32_t& a, int32_t& b) override {
        a = offsetA;
        b = offsetB;
    }

    // The texture, without a reference of the caller's own.
    platform::gfx::Texture* GetTexture() const { return texture.Get(); }
    // While locked: the locked texels for reading (bits, pitch) and how many
    // columns and rows of them are pixels of the image's area; zeros otherwise.
    struct Readable {
        const uint8_t* bits = nullptr;
        int32_t pitch = 0;
        int32_t columns = 0;
        int32_t rows = 0;
    };
    Readable LockedPixels() const;
    int32_t GetAreaWidth() const { return areaWidth; }
    int32_t GetAreaHeight() const { return areaHeight; }

private:
    enum class BlitKind { Copy, Alpha, Key };
    bool Blit(BlitKind kind, int32_t srcX, int32_t srcY, int32_t w, int32_t h, VImage* destination, int32_t dstX,
              int32_t dstY, uint32_t keyColour);
    // Whether (x, y) lies in the area and in the locked memory.
    bool InLockedArea(int32_t x, int32_t y) const;

    platform::gfx::Ref<platform::gfx::Texture> texture;
    int32_t offsetA = 0;
    int32_t offsetB = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t areaWidth = 0;
    int32_t areaHeight = 0;
    platform::gfx::Ref<platform::gfx::Surface> lockedSurface;
    int32_t pitch = 0;
    uint8_t* bits = nullptr;
    // Beyond the design: the locked texels' own size, and whether they are a
    // decoded copy that must not be written.
    int32_t lockedWidth = 0;
    int32_t lockedHeight = 0;
    bool readOnly = false;
};
