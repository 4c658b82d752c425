/*
 * Finds the default printer and prints a captured bitmap on it as a one-page document. The name
 * found first opens the printer, whose adjusted settings then create the drawing context. Each
 * step needs the one before it, so a failure returns early and silently.
 */
#include "devices/printing.h"

#include "devices/graphic_device.h"
#include "platform/print/printer.h"
#include "platform/print/printer_context.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <string>

namespace print = platform::print;

namespace {

constexpr const char* kDocumentName = "Print Screen";

// The enlargement along one axis: the larger resolution over the smaller, so
// the picture is never reduced.
float Scale(int32_t printerDpi, int32_t screenDpi) {
    // Scale(600, 96) is 6.25, and so is Scale(96, 600).
    return static_cast<float>(std::max(printerDpi, screenDpi)) / static_cast<float>(std::min(printerDpi, screenDpi));
}

}  // namespace

bool GetDefaultPrinterName(char* buffer, uint32_t& size) {
    const std::string name = print::DefaultPrinterName();
    if (name.empty()) return false;
    const uint32_t capacity = size;
    // Set before the fit test, so a caller whose buffer is too small learns the capacity needed.
    // For "ABC" size becomes 4: a capacity of 3 fails, 4 succeeds.
    size = static_cast<uint32_t>(std::min<size_t>(name.size() + 1, UINT32_MAX));
    if (!buffer || name.size() >= capacity) return false;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return true;
}

void PrintCapturedBitmap(const CaptureBitmap& bitmap) {
    // Nothing was captured (an empty rectangle, or one no texture can hold).
    if (!bitmap.bits || bitmap.width <= 0 || bitmap.height <= 0) return;
    const int32_t w = bitmap.width, h = bitmap.height;

    // How the bitmap is laid out, for the printer.
    print::BitmapHeader header;
    header.width = w;
    header.height = h;  // positive: bottom-up rows
    header.planes = 1;
    header.bitCount = static_cast<uint16_t>(bitmap.planes * bitmap.bitsPixel);
    header.compression = print::kBitmapRgb;
    header.sizeImage = static_cast<uint32_t>(bitmap.widthBytes) * static_cast<uint32_t>(h);

    char name[kPrinterNameCapacity];
    uint32_t size = kPrinterNameCapacity;
    if (!GetDefaultPrinterName(name, size)) return;

    print::PrinterSettings mode;
    {
        // The printer is let go at the end of this block; only the settings in mode carry over to
        // the context.
        std::unique_ptr<print::Printer> printer = print::Printer::Open(name);
        if (!printer || !printer->GetSettings(mode)) return;
        if (mode.orientationSupported) mode.orientation = print::Orientation::Landscape;
        if (!printer->ApplySettings(mode)) return;
    }

    std::unique_ptr<print::PrinterContext> context = print::PrinterContext::Create(name, mode);
    if (!context) return;
    if (!context->StartDoc(kDocumentName)) return;
    if (!context->StartPage()) {
        // The document has already started, so it must be ended even though no page was.
        context->EndDoc();
        return;
    }

    const int32_t pageWidth = context->PageWidth(), pageHeight = context->PageHeight();
    const float sx = Scale(context->DpiX(), print::kScreenDpi);
    const float sy = Scale(context->DpiY(), print::kScreenDpi);
    const int32_t dw = static_cast<int32_t>(static_cast<float>(w) * sx);
    const int32_t dh = static_cast<int32_t>(static_cast<float>(h) * sy);
    // Centred by halves: a page 3000 wide and a picture 2000 wide give a left edge of 500. A
    // picture larger than the page gets a negative edge and overhangs both sides.
    const print::PageRect destination{pageWidth / 2 - dw / 2, pageHeight / 2 - dh / 2, dw, dh};

    const size_t bytes = static_cast<size_t>(w) * 4 * static_cast<size_t>(h);
    context->StretchBitmap(destination, header, std::span<const uint8_t>(bitmap.bits.get(), bytes));

    context->EndPage();
    context->EndDoc();
}
