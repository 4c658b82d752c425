// A printer context: documents of pages drawn for one printer with given
// settings. A document's pages are kept until the document ends; then they
// are encoded and submitted to the printer as one job.
#pragma once

#include "platform/print/page.h"
#include "platform/print/printer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::print {

inline constexpr uint32_t kBitmapRgb = 0;  // uncompressed pixels

// How a bitmap handed to the context is laid out: 40 bytes of little-endian
// fields as bitmap headers are stored.
struct BitmapHeader {
    uint32_t size = 40;       // of this header
    int32_t width = 0;
    int32_t height = 0;       // positive: rows bottom-up
    uint16_t planes = 1;
    uint16_t bitCount = 0;    // bits a pixel
    uint32_t compression = kBitmapRgb;
    uint32_t sizeImage = 0;   // bytes of pixels
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t colorsUsed = 0;
    uint32_t colorsImportant = 0;
};
static_assert(sizeof(BitmapHeader) == 40, "a bitmap header is 40 bytes");

class PrinterContext {
public:
    // A context for the named printer with these settings; null when the
    // printer cannot be opened or its settings do not make a sheet.
    static std::unique_ptr<PrinterContext> Create(const std::string& printerName, const PrinterSettings& settings);
    // A document still open is dropped: nothing is printed.
    ~PrinterContext();
    PrinterContext(const PrinterContext&) = delete;
    PrinterContext& operator=(const PrinterContext&) = delete;

    // Starts a document with a name (the job's title); false while one is open.
    bool StartDoc(const std::string& name);
    // Starts a page of the open document; false without a document or while a page is open.
    bool StartPage();
    // Draws a bitmap of 32-bit pixels (bytes B, G, R and one unused; rows
    // bottom-up, width x 4 bytes a row) stretched over the destination
    // rectangle of the open page. False without a page, for any other bitmap
    // layout, or when `bits` holds fewer bytes than the header says.
    bool StretchBitmap(const PageRect& destination, const BitmapHeader& header, std::span<const uint8_t> bits);
    // Ends the open page.
    bool EndPage();
    // Ends the open document (and a page still open): its pages are encoded
    // and submitted as one job. A document without pages prints nothing.
    // False when the printer does not take the job.
    bool EndDoc();

    // The page in pixels as documents draw on it (landscape: the sheet's
    // length across) and its resolution in dots per inch along each axis.
    int32_t PageWidth() const { return pageWidth_; }
    int32_t PageHeight() const { return pageHeight_; }
    int32_t DpiX() const { return dpiX_; }
    int32_t DpiY() const { return dpiY_; }

private:
    PrinterContext() = default;

    std::unique_ptr<Printer> printer_;
    PrinterSettings settings_;
    int32_t pageWidth_ = 0, pageHeight_ = 0;
    int32_t dpiX_ = 0, dpiY_ = 0;
    std::optional<std::string> document_;  // the open document's name
    std::vector<Page> pages_;
    bool pageOpen_ = false;
};

}  // namespace platform::print
