/*
 * Talks to CUPS: finds destinations, works out the sheet, resolution and orientation a page is
 * laid out on, and sends finished documents as jobs. Opening a printer acquires its destination
 * and its attribute record, and the settings and job calls work from that pair until the
 * destructor frees it. Settings are worked out anew on each call: a saved option wins, then the
 * printer's default, then the values of a fresh PrinterSettings. A job is created, filled with one
 * document and finished, in that order, and is cancelled if a step after its creation fails.
 */
#include "platform/print/printer.h"

#include <cups/cups.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>

namespace platform::print {

namespace {

// The default connection of this thread to the scheduler (libcups keeps it).
http_t* const kScheduler = CUPS_HTTP_DEFAULT;

// IPP's successful codes lie below the redirection range, so qualified ones, such as "ok, but
// attributes were ignored", count as success too.
bool Succeeded(ipp_status_t status) { return status < IPP_STATUS_REDIRECTION_OTHER_SITE; }

// A media name in any of the spellings the scheduler and users give:
// self-describing names ("iso_a4_210x297mm"), the old names ("A4", "letter"),
// the names of printer description files.
const pwg_media_t* MediaNamed(const char* name) {
    if (!name || !*name) return nullptr;
    if (const pwg_media_t* m = pwgMediaForPWG(name)) return m;
    if (const pwg_media_t* m = pwgMediaForLegacy(name)) return m;
    return pwgMediaForPPD(name);
}

// A resolution in dots per inch from one given per inch or per centimetre
// (to the nearest dot); false unless both figures are positive.
bool ToDpi(int64_t x, int64_t y, bool perCm, int32_t& xDpi, int32_t& yDpi) {
    // The upper bound also keeps the products below within 64 bits.
    if (x <= 0 || y <= 0 || x > INT32_MAX || y > INT32_MAX) return false;
    if (perCm) {
        // An inch is 2.54 cm and adding 50 rounds: 118 per cm gives (29972 + 50) / 100 = 300 dpi.
        x = (x * 254 + 50) / 100;
        y = (y * 254 + 50) / 100;
    }
    // A large figure per centimetre can outgrow 32 bits once converted; it is held at the maximum,
    // which GetSettings then refuses as above kMaxDpi.
    xDpi = static_cast<int32_t>(std::min<int64_t>(x, INT32_MAX));
    yDpi = static_cast<int32_t>(std::min<int64_t>(y, INT32_MAX));
    return true;
}

// An option's text: "600dpi", "600x1200dpi" or the same in "dpcm".
bool ParseResolution(std::string_view text, int32_t& xDpi, int32_t& yDpi) {
    const char* p = text.data();
    const char* end = p + text.size();
    // Reads digits at p and leaves p behind them, so "600x1200dpi" is taken as 600, the 'x', 1200,
    // and then "dpi" as the unit.
    auto number = [&](int64_t& value) {
        auto [next, error] = std::from_chars(p, end, value);
        p = next;
        return error == std::errc();
    };
    int64_t x = 0, y = 0;
    if (!number(x)) return false;
    // A single figure serves both axes.
    y = x;
    if (p < end && *p == 'x') {
        ++p;
        if (!number(y)) return false;
    }
    const std::string_view unit(p, static_cast<size_t>(end - p));
    // The whole remainder must be the unit, so text trailing after it fails the parse.
    if (unit != "dpi" && unit != "dpcm") return false;
    return ToDpi(x, y, unit == "dpcm", xDpi, yDpi);
}

// An inch is 2540 hundredths of a millimetre. A4 across at 300 dpi is 21000 * 300 / 2540 = 2480
// pixels, the fraction dropped. PrinterContext::Create computes its page the same way, and the two
// must agree.
int64_t SheetPixels(int32_t hundredthsOfMm, int32_t dpi) { return int64_t{hundredthsOfMm} * dpi / 2540; }

}  // namespace

std::string DefaultPrinterName() {
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(kScheduler, &dests);
    std::string name;
    // The name is copied out because the destination belongs to the list freed next.
    if (const cups_dest_t* dest = cupsGetDest(nullptr, nullptr, count, dests)) name = dest->name;
    cupsFreeDests(count, dests);
    return name;
}

std::unique_ptr<Printer> Printer::Open(const std::string& name) {
    if (name.empty()) return nullptr;
    std::unique_ptr<Printer> printer(new Printer);
    printer->name_ = name;
    printer->dest_ = cupsGetNamedDest(kScheduler, name.c_str(), nullptr);
    // Returning early here or below lets the destructor free whatever has been acquired so far.
    if (!printer->dest_) return nullptr;
    printer->info_ = cupsCopyDestInfo(kScheduler, printer->dest_);
    if (!printer->info_) return nullptr;
    return printer;
}

Printer::~Printer() {
    if (info_) cupsFreeDestInfo(info_);
    if (dest_) cupsFreeDests(1, dest_);
}

bool Printer::GetSettings(PrinterSettings& settings) const {
    // Everything the caller passed in is overwritten, which is why ApplySettings saves the wanted
    // orientation first.
    settings = PrinterSettings{};

    const pwg_media_t* media = MediaNamed(cupsGetOption("media", dest_->num_options, dest_->options));
    // A saved name that none of the tables know is treated like a missing one.
    if (!media) {
        if (ipp_attribute_t* d = cupsFindDestDefault(kScheduler, dest_, info_, "media"))
            media = MediaNamed(ippGetString(d, 0, nullptr));
    }
    // PWG media sizes are already in hundredths of a millimetre. With no known media the A4 size
    // set above stays.
    if (media) {
        settings.sheetWidth = media->width;
        settings.sheetLength = media->length;
    }

    const char* option = cupsGetOption("printer-resolution", dest_->num_options, dest_->options);
    // A failed parse leaves both figures untouched, so the 300 dpi set above stands unless the
    // printer's default replaces it.
    if (!option || !ParseResolution(option, settings.xDpi, settings.yDpi)) {
        if (ipp_attribute_t* d = cupsFindDestDefault(kScheduler, dest_, info_, "printer-resolution")) {
            ipp_res_t units = IPP_RES_PER_INCH;
            int y = 0;
            const int x = ippGetResolution(d, 0, &y, &units);
            ToDpi(x, y, units == IPP_RES_PER_CM, settings.xDpi, settings.yDpi);
        }
    }

    settings.orientationSupported =
        cupsCheckDestSupported(kScheduler, dest_, info_, CUPS_ORIENTATION, CUPS_ORIENTATION_LANDSCAPE) != 0;
    // The value tag is checked first because an attribute may carry a placeholder such as "no
    // value" instead of an enum.
    if (ipp_attribute_t* d = cupsFindDestDefault(kScheduler, dest_, info_, CUPS_ORIENTATION))
        if (ippGetValueTag(d) == IPP_TAG_ENUM && ippGetInteger(d, 0) == IPP_ORIENT_LANDSCAPE)
            settings.orientation = Orientation::Landscape;

    if (settings.xDpi > kMaxDpi || settings.yDpi > kMaxDpi) return false;
    const int64_t across = SheetPixels(settings.sheetWidth, settings.xDpi);
    const int64_t along = SheetPixels(settings.sheetLength, settings.yDpi);
    return across >= 1 && along >= 1 && across <= kMaxSheetPixels && along <= kMaxSheetPixels;
}

bool Printer::ApplySettings(PrinterSettings& settings) const {
    const Orientation wanted = settings.orientation;
    if (!GetSettings(settings)) return false;
    // Portrait is accepted from any printer; only landscape depends on support.
    if (wanted == Orientation::Portrait || settings.orientationSupported) settings.orientation = wanted;
    return true;
}

bool Printer::SubmitJob(const std::string& title, const char* format, std::span<const uint8_t> document) const {
    int job = 0;
    if (!Succeeded(cupsCreateDestJob(kScheduler, dest_, info_, &job, title.c_str(), 0, nullptr)) || job <= 0)
        return false;
    bool sent = cupsStartDestDocument(kScheduler, dest_, info_, job, title.c_str(), format, 0, nullptr, 1) ==
                HTTP_STATUS_CONTINUE;
    if (sent) {
        constexpr size_t kChunk = 65536;
        // Stops at the first piece the scheduler does not accept; the last piece may be shorter
        // than kChunk.
        for (size_t at = 0; sent && at < document.size(); at += kChunk) {
            const size_t bytes = std::min(kChunk, document.size() - at);
            sent = cupsWriteRequestData(kScheduler, reinterpret_cast<const char*>(document.data() + at), bytes) ==
                   HTTP_STATUS_CONTINUE;
        }
        // The answer to the document is read whether or not it all went out.
        sent = Succeeded(cupsFinishDestDocument(kScheduler, dest_, info_)) && sent;
    }
    // The job exists from its creation on, so a failed transfer has to withdraw it.
    if (!sent) cupsCancelDestJob(kScheduler, dest_, job);
    return sent;
}

}  // namespace platform::print
