// One page of a printed document as it is laid out: white, with pictures
// stretched into rectangles of it, and read back as the rows of the sheet the
// printer feeds (a landscape page lies turned a quarter counter-clockwise on
// its sheet: the top of the page along the sheet's left edge).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace platform::print {

// A rectangle of a page in pixels: left, top, width, height.
struct PageRect {
    int32_t x = 0, y = 0;
    int32_t width = 0, height = 0;
};

class Page {
public:
    // A page of width x height pixels as the document draws on it.
    Page(int32_t width, int32_t height) : width_(width), height_(height) {}

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }

    // Stretches a picture of sourceWidth x sourceHeight pixels (bytes R, G, B,
    // top row first) over the rectangle, each page pixel taking the picture
    // pixel under its centre; what falls off the page is cut. Later pictures
    // cover earlier ones.
    void Stretch(const PageRect& destination, int32_t sourceWidth, int32_t sourceHeight, std::vector<uint8_t> rgb);

    // The sheet the page lies on, in pixels, and one of its rows (3 bytes R,
    // G, B a pixel) from the top of the sheet.
    int32_t SheetWidth(bool landscape) const { return landscape ? height_ : width_; }
    int32_t SheetHeight(bool landscape) const { return landscape ? width_ : height_; }
    void SheetRow(bool landscape, int32_t row, std::span<uint8_t> rgb) const;

private:
    struct Picture {
        PageRect destination;
        int32_t width, height;
        std::vector<uint8_t> rgb;
    };

    int32_t width_, height_;
    std::vector<Picture> pictures_;
};

}  // namespace platform::print
