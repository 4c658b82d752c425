// Printers of the print scheduler: the default destination's name, and a
// printer opened by name with the settings a page is laid out on (sheet size,
// resolution, orientation), to which finished documents are submitted as jobs.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct cups_dest_s;
struct _cups_dinfo_s;

namespace platform::print {

// The screen's resolution in dots per inch, which pictures taken from the
// screen are measured in.
inline constexpr int32_t kScreenDpi = 96;

enum class Orientation { Portrait, Landscape };

// The most dots per inch a printer may state, and the most pixels a side of
// its sheet may have: beyond them the printer's settings are refused.
inline constexpr int32_t kMaxDpi = 9600;
inline constexpr int32_t kMaxSheetPixels = 65536;

// What a page is laid out on. Sheet sizes are given as the sheet is fed
// (width across, length along) in hundredths of a millimetre. A printer that
// states no media and no resolution prints on A4 at 300 dpi.
struct PrinterSettings {
    int32_t sheetWidth = 21000;
    int32_t sheetLength = 29700;
    int32_t xDpi = 300;  // across the sheet
    int32_t yDpi = 300;  // along the sheet
    bool orientationSupported = false;  // whether the printer can print landscape
    Orientation orientation = Orientation::Portrait;
};

// The name of the default destination (the user's choice, else the
// scheduler's); empty when there is none or no scheduler answers.
std::string DefaultPrinterName();

class Printer {
public:
    // The destination of that name; null when the scheduler has none.
    static std::unique_ptr<Printer> Open(const std::string& name);
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    const std::string& Name() const { return name_; }

    // The printer's current settings: its media and resolution (the user's
    // options first, then the printer's defaults), whether it can print
    // landscape and its current orientation. False when the resolution or the
    // sheet in pixels is beyond the limits above.
    bool GetSettings(PrinterSettings& settings) const;
    // Takes the wanted orientation where the printer supports it (else the
    // current one stays) and hands back the settings the printer will use.
    bool ApplySettings(PrinterSettings& settings) const;

    // Submits one document in `format` (a MIME type) as one job named `title`.
    // False when the printer does not take it; no job is then left behind.
    bool SubmitJob(const std::string& title, const char* format, std::span<const uint8_t> document) const;

private:
    Printer() = default;

    std::string name_;
    cups_dest_s* dest_ = nullptr;
    _cups_dinfo_s* info_ = nullptr;  // the printer's attributes, read once at open
};

}  // namespace platform::print
