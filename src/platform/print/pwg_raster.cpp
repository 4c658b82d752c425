/*
 * Turns laid-out pages into one PWG raster document in memory. The CUPS raster writer compresses
 * the rows and hands its bytes to a callback, which appends them to the caller's vector. After a
 * failure that vector may hold part of a document, so it is to be used only when the result is
 * true.
 */
#include "platform/print/pwg_raster.h"

#include <cups/raster.h>

#include <memory>
#include <new>

namespace platform::print {

namespace {

// The context is the document vector; -1 reports a failed write to the raster writer.
ssize_t Append(void* context, unsigned char* bytes, size_t length) {
    // Called from inside the raster writer: nothing may be thrown through it.
    try {
        static_cast<std::vector<uint8_t>*>(context)->insert(static_cast<std::vector<uint8_t>*>(context)->end(),
                                                             bytes, bytes + length);
        return static_cast<ssize_t>(length);
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

struct RasterCloser {
    void operator()(cups_raster_t* raster) const { cupsRasterClose(raster); }
};

}  // namespace

bool EncodePwgRaster(std::span<const Page> pages, const PrinterSettings& settings, std::vector<uint8_t>& document) {
    document.clear();
    const bool landscape = settings.orientation == Orientation::Landscape;
    pwg_media_t* media = pwgMediaForSize(settings.sheetWidth, settings.sheetLength);
    if (!media) return false;
    std::unique_ptr<cups_raster_t, RasterCloser> raster(cupsRasterOpenIO(&Append, &document, CUPS_RASTER_WRITE_PWG));
    if (!raster) return false;
    for (const Page& page : pages) {
        cups_page_header2_t header;
        if (!cupsRasterInitPWGHeader(&header, media, "srgb_8", settings.xDpi, settings.yDpi, "one-sided", nullptr))
            return false;
        header.cupsInteger[0] = static_cast<unsigned>(pages.size());  // the document's page count
        // SheetRow fills rows of the page's own sheet width, so a page whose size differs from the
        // header's would not match the line length written below.
        if (static_cast<int64_t>(header.cupsWidth) != page.SheetWidth(landscape) ||
            static_cast<int64_t>(header.cupsHeight) != page.SheetHeight(landscape))
            return false;
        if (!cupsRasterWriteHeader2(raster.get(), &header)) return false;
        // One buffer serves all rows of the page, since SheetRow whitens it before drawing.
        std::vector<uint8_t> row(header.cupsBytesPerLine);
        for (int32_t y = 0; y < page.SheetHeight(landscape); ++y) {
            page.SheetRow(landscape, y, row);
            if (cupsRasterWritePixels(raster.get(), row.data(), header.cupsBytesPerLine) != header.cupsBytesPerLine)
                return false;
        }
    }
    // The writer holds a pointer to the document, so it is closed before the result is judged.
    raster.reset();
    return !document.empty();
}

}  // namespace platform::print
