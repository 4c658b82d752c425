/*
 * Gathers the pages of one document in memory and sends them as a single job when the document
 * ends. The calls follow a fixed order: a document, then a page, then bitmaps on that page; a call
 * made out of turn returns false and changes nothing. The page size is fixed at creation from the
 * sheet and resolution, and the encoder later compares each page with the sheet it computes from
 * the same settings.
 */
#include "platform/print/printer_context.h"

#include "platform/print/pwg_raster.h"

namespace platform::print {

std::unique_ptr<PrinterContext> PrinterContext::Create(const std::string& printerName,
                                                       const PrinterSettings& settings) {
    if (settings.xDpi < 1 || settings.yDpi < 1 || settings.xDpi > kMaxDpi || settings.yDpi > kMaxDpi) return nullptr;
    const int64_t across = int64_t{settings.sheetWidth} * settings.xDpi / 2540;
    const int64_t along = int64_t{settings.sheetLength} * settings.yDpi / 2540;
    if (across < 1 || along < 1 || across > kMaxSheetPixels || along > kMaxSheetPixels) return nullptr;
    std::unique_ptr<PrinterContext> context(new PrinterContext);
    context->printer_ = Printer::Open(printerName);
    if (!context->printer_) return nullptr;
    context->settings_ = settings;
    // A landscape page's x axis runs along the sheet, so sizes and resolutions are exchanged
    // together: A4 at 300 dpi is a sheet of 2480 x 3507 pixels and a page of 3507 x 2480.
    if (settings.orientation == Orientation::Landscape) {
        context->pageWidth_ = static_cast<int32_t>(along);
        context->pageHeight_ = static_cast<int32_t>(across);
        context->dpiX_ = settings.yDpi;
        context->dpiY_ = settings.xDpi;
    } else {
        context->pageWidth_ = static_cast<int32_t>(across);
        context->pageHeight_ = static_cast<int32_t>(along);
        context->dpiX_ = settings.xDpi;
        context->dpiY_ = settings.yDpi;
    }
    return context;
}

PrinterContext::~PrinterContext() = default;

bool PrinterContext::StartDoc(const std::string& name) {
    if (document_) return false;
    document_ = name;
    pages_.clear();
    return true;
}

bool PrinterContext::StartPage() {
    if (!document_ || pageOpen_) return false;
    pages_.emplace_back(pageWidth_, pageHeight_);
    pageOpen_ = true;
    return true;
}

bool PrinterContext::StretchBitmap(const PageRect& destination, const BitmapHeader& header,
                                   std::span<const uint8_t> bits) {
    if (!pageOpen_) return false;
    if (header.size != sizeof(BitmapHeader) || header.planes != 1 || header.bitCount != 32 ||
        header.compression != kBitmapRgb || header.width <= 0 || header.height <= 0)
        return false;
    const size_t width = static_cast<size_t>(header.width), height = static_cast<size_t>(header.height);
    const size_t rowBytes = width * 4;
    // Dividing avoids a product that could overflow, and rowBytes is not zero since the width is
    // positive. Only whole rows count: 10 bytes at 4 a row make 2 rows.
    if (bits.size() / rowBytes < height) return false;
    if (destination.width <= 0 || destination.height <= 0) return false;
    // Kept as the page's own R, G, B copy, top row first: the caller may free its bitmap at once.
    std::vector<uint8_t> rgb(width * height * 3);
    for (size_t row = 0; row < height; ++row) {
        // Source rows run bottom-up: of 3 rows, target row 0 is read from source row 2.
        const uint8_t* source = bits.data() + (height - 1 - row) * rowBytes;
        uint8_t* target = rgb.data() + row * width * 3;
        for (size_t x = 0; x < width; ++x) {
            // Swaps B, G, R into R, G, B and drops the fourth byte.
            target[3 * x] = source[4 * x + 2];
            target[3 * x + 1] = source[4 * x + 1];
            target[3 * x + 2] = source[4 * x];
        }
    }
    pages_.back().Stretch(destination, header.width, header.height, std::move(rgb));
    return true;
}

bool PrinterContext::EndPage() {
    if (!pageOpen_) return false;
    pageOpen_ = false;
    return true;
}

bool PrinterContext::EndDoc() {
    if (!document_) return false;
    // The title and pages are taken out and the state is cleared before encoding, so a new
    // document can start even when encoding or submission fails.
    const std::string title = *document_;
    document_.reset();
    pageOpen_ = false;
    std::vector<Page> pages = std::move(pages_);
    pages_.clear();
    if (pages.empty()) return true;
    std::vector<uint8_t> raster;
    if (!EncodePwgRaster(pages, settings_, raster)) return false;
    return printer_->SubmitJob(title, kPwgRasterFormat, raster);
}

}  // namespace platform::print
