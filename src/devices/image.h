// VImage: the engine's abstract image: one texture with its sizes, a
// placement offset pair and a lock through which pixels are read, written and
// copied between images. The operations keep their designed order.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class VImage {
public:
    virtual ~VImage() = default;

    virtual int32_t Placeholder0() = 0;                      // 1: returns 0
    virtual void Placeholder1(int32_t ignored) = 0;          // 2: does nothing
    virtual bool LoadFromFile(const std::string& path) = 0;  // 3
    // 4. The image at the file's position; the position ends after it.
    virtual bool LoadFromStream(FILE* file) = 0;
    virtual bool Release() = 0;                               // 5: drops the texture
    virtual void Placeholder5() = 0;                          // 6: does nothing
    virtual VImage* CreateScaledCopy(double scaleX, double scaleY) = 0;  // 7
    virtual void Placeholder7(int32_t ignored) = 0;           // 8: does nothing
    // 9 to 11. Copies a rectangle of this image into `destination` (whole
    // pixels, pixels with some alpha, pixels unlike the key); nothing when a
    // rectangle leaves either image. Always true.
    virtual bool CopyRect(int32_t srcX, int32_t srcY, int32_t width, int32_t height, VImage* destination,
                          int32_t dstX, int32_t dstY, int32_t ignored1, int32_t ignored2) = 0;
    virtual bool BlitAlpha(int32_t srcX, int32_t srcY, int32_t width, int32_t height, VImage* destination,
                           int32_t dstX, int32_t dstY, int32_t ignored1, int32_t ignored2) = 0;
    virtual bool BlitKey(int32_t srcX, int32_t srcY, int32_t width, int32_t height, VImage* destination,
                         int32_t dstX, int32_t dstY, int32_t ignored1, int32_t ignored2, uint32_t keyColour) = 0;
    // 12. White pixels take the engine colour's (bytes R, G, B, A) red, green and blue.
    virtual bool ColorizeWhite(uint32_t colour) = 0;
    virtual bool Create(int32_t width, int32_t height) = 0;   // 13
    virtual bool Lock() = 0;                                  // 14
    virtual bool Unlock() = 0;                                // 15
    // 16, 17. A pixel of the locked image (A8R8G8B8 value); zero / no write outside it.
    virtual uint32_t* GetPixel(uint32_t* out, int32_t x, int32_t y) = 0;
    virtual void SetPixel(uint32_t colour, int32_t x, int32_t y) = 0;
    virtual int32_t GetWidth() = 0;                           // 18
    virtual int32_t GetHeight() = 0;                          // 19
    // 20. The locked area's rows, one after another, into the buffer.
    virtual bool ReadPixels(void* buffer, int32_t ignored) = 0;
    // 21, 22. The placement offset pair (the frame offset of draws and overlap tests).
    virtual void SetSize(int32_t a, int32_t b) = 0;
    virtual void GetSize(int32_t& a, int32_t& b) = 0;
};
