#include "platform/print/page.h"

#include <algorithm>
#include <cstring>

namespace platform::print {

namespace {

// The picture pixel under the centre of page pixel `offset` of a stretch of
// `source` pixels over `destination` pixels.
int32_t SourceIndex(int64_t offset, int64_t source, int64_t destination) {
    return static_cast<int32_t>((2 * offset + 1) * source / (2 * destination));
}

}  // namespace

void Page::Stretch(const PageRect& destination, int32_t sourceWidth, int32_t sourceHeight, std::vector<uint8_t> rgb) {
    if (destination.width <= 0 || destination.height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return;
    if (rgb.size() < static_cast<size_t>(sourceWidth) * static_cast<size_t>(sourceHeight) * 3) return;
    pictures_.push_back({destination, sourceWidth, sourceHeight, std::move(rgb)});
}

void Page::SheetRow(bool landscape, int32_t row, std::span<uint8_t> rgb) const {
    const int32_t sheetWidth = SheetWidth(landscape);
    if (row < 0 || row >= SheetHeight(landscape) || rgb.size() < static_cast<size_t>(sheetWidth) * 3) return;
    std::memset(rgb.data(), 0xFF, static_cast<size_t>(sheetWidth) * 3);
    for (const Picture& p : pictures_) {
        const PageRect& d = p.destination;
        const int64_t left = d.x, top = d.y, right = int64_t{d.x} + d.width, bottom = int64_t{d.y} + d.height;
        // Portrait: the sheet row is page row `row`, read left to right.
        // Landscape: it is page column width - 1 - row, read top to bottom.
        const int64_t line = landscape ? int64_t{width_} - 1 - row : row;
        const int64_t lineStart = landscape ? left : top, lineEnd = landscape ? right : bottom;
        if (line < lineStart || line >= lineEnd) continue;
        const int32_t fixed = landscape ? SourceIndex(line - left, p.width, d.width)
                                        : SourceIndex(line - top, p.height, d.height);
        const int64_t from = std::max<int64_t>(landscape ? top : left, 0);
        const int64_t to = std::min<int64_t>(landscape ? bottom : right, sheetWidth);
        for (int64_t i = from; i < to; ++i) {
            const int32_t x = landscape ? fixed : SourceIndex(i - left, p.width, d.width);
            const int32_t y = landscape ? SourceIndex(i - top, p.height, d.height) : fixed;
            const uint8_t* s = &p.rgb[(static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)) * 3];
            std::memcpy(&rgb[static_cast<size_t>(i) * 3], s, 3);
        }
    }
}

}  // namespace platform::print
