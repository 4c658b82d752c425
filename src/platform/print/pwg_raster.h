// Pages as a raster document of the printing standards' own raster format
// (MIME type "image/pwg-raster"): for each page a header with the sheet's
// size, resolution and colour space, then its rows of 8-bit sRGB pixels,
// compressed row by row.
#pragma once

#include "platform/print/page.h"
#include "platform/print/printer.h"

#include <cstdint>
#include <span>
#include <vector>

namespace platform::print {

inline constexpr const char* kPwgRasterFormat = "image/pwg-raster";

// Encodes the pages onto sheets of the settings' size and resolution (each
// page must be as large as such a sheet in the settings' orientation). False
// when a page does not fit its sheet or the raster cannot be written.
bool EncodePwgRaster(std::span<const Page> pages, const PrinterSettings& settings, std::vector<uint8_t>& document);

}  // namespace platform::print
