// Printing to the default printer: its name, and a captured picture printed
// on one page, landscape where the printer allows it, enlarged by the ratio of
// the printer's to the screen's resolution and centred.
#pragma once

#include <cstdint>

struct CaptureBitmap;

// The capacity GetPrinter and the printing of a picture give the name.
inline constexpr uint32_t kPrinterNameCapacity = 250;

// Writes the default printer's name, zero-terminated, into the buffer. On
// entry `size` is the buffer's capacity in characters; on return it is the
// name's length + 1 whether or not the name fitted. True only when a name was
// written (its length below the capacity); without a default printer false
// and `size` stays.
bool GetDefaultPrinterName(char* buffer, uint32_t& size);

// Prints the bitmap (as EndCaptureToBitmap hands it out) on one page of the
// default printer. Nothing is printed for an empty bitmap, without a default
// printer, or when the printer refuses any step; nothing is reported.
void PrintCapturedBitmap(const CaptureBitmap& bitmap);
