// The print service against a real scheduler of the tests: the default
// printer's name, the settings read from the printers' media and resolution,
// pages laid out and read back from the job files, and what is refused.
#include "platform/print/printer.h"
#include "platform/print/printer_context.h"
#include "support/cups_scheduler.h"
#include "support/pwg_raster_reader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

namespace print = platform::print;
using testing_support::CupsScheduler;
using testing_support::PrintedJob;
using testing_support::PwgPage;

// Drives the print service and reads the outcome back from the scheduler. SetUp gives each test a
// known default printer and takes away jobs left by earlier tests, so what a test finds in
// TakeJobs is its own. Tests either ask about printers by name or open a PrinterContext, run
// StartDoc, StartPage, StretchBitmap, EndPage and EndDoc on it, and compare the decoded pages
// pixel by pixel. The default is state shared through the scheduler, so TearDown clears it again.
class PrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        PANTOMIME_REQUIRE_SCHEDULER(scheduler);
        scheduler->SetDefault(CupsScheduler::kA6At600);
        scheduler->TakeJobs();
    }
    void TearDown() override {
        // GoogleTest runs TearDown even when SetUp stopped early, so the pointer may still be null
        // here.
        if (scheduler) scheduler->SetDefault("");
    }

    // A context for the printer with its own settings, in this orientation.
    std::unique_ptr<print::PrinterContext> Context(const char* printer, print::Orientation orientation) {
        // Any step that fails gives null, so callers check the result before they use it. The
        // settings are read first and only the orientation is changed, which keeps the queue's own
        // sheet and resolution. The Printer is gone on return; the context was created from the
        // name and the settings.
        std::unique_ptr<print::Printer> p = print::Printer::Open(printer);
        if (!p) return nullptr;
        print::PrinterSettings settings;
        if (!p->GetSettings(settings)) return nullptr;
        settings.orientation = orientation;
        if (!p->ApplySettings(settings)) return nullptr;
        return print::PrinterContext::Create(printer, settings);
    }

    CupsScheduler* scheduler = nullptr;
};

// A bitmap as the engine hands it over: 32-bit pixels B, G, R, A, rows bottom-up.
struct Bitmap {
    print::BitmapHeader header;
    std::vector<uint8_t> bits;
};

// `rows` top row first, each pixel 0xRRGGBB.
Bitmap MakeBitmap(const std::vector<std::vector<uint32_t>>& rows) {
    // Needs at least one row, and rows of equal length, because the width is taken from the first
    // row alone.
    Bitmap b;
    b.header.width = static_cast<int32_t>(rows[0].size());
    b.header.height = static_cast<int32_t>(rows.size());
    b.header.bitCount = 32;
    // Four bytes to a pixel make every row a multiple of four bytes, so no padding is counted: 3 x
    // 2 pixels give 24 bytes.
    b.header.sizeImage = static_cast<uint32_t>(b.header.width * 4 * b.header.height);
    // Counts down to store the last row first. The test comes before the decrement, so the
    // unsigned index ends at row 0 without wrapping into the loop body.
    for (size_t r = rows.size(); r-- > 0;)
        for (uint32_t p : rows[r]) {
            // The casts keep the low byte, so 0x102030 is stored as 0x30, 0x20, 0x10.
            b.bits.push_back(static_cast<uint8_t>(p));
            b.bits.push_back(static_cast<uint8_t>(p >> 8));
            b.bits.push_back(static_cast<uint8_t>(p >> 16));
            b.bits.push_back(0x5A);  // not used
        }
    return b;
}

// Uses EXPECT because a fatal assertion cannot leave a function that returns a value. After a
// failed read the caller still gets whatever pages were filled in, so it has to check their number
// before indexing.
std::vector<PwgPage> Pages(const PrintedJob& job) {
    std::vector<PwgPage> pages;
    std::string error;
    EXPECT_TRUE(testing_support::ReadPwgRaster(job.document, pages, error)) << error;
    return pages;
}

TEST_F(PrintTest, TheDefaultPrinterIsTheUsersChoiceAndNoneWithoutOneOrWithoutScheduler) {
    EXPECT_EQ(print::DefaultPrinterName(), CupsScheduler::kA6At600);
    scheduler->SetDefault(CupsScheduler::kPlain);
    EXPECT_EQ(print::DefaultPrinterName(), CupsScheduler::kPlain);
    scheduler->SetDefault("");
    EXPECT_EQ(print::DefaultPrinterName(), "");
    // A default is set again first, so that the empty name inside the block can only come from the
    // scheduler being out of reach.
    scheduler->SetDefault(CupsScheduler::kPlain);
    {
        // The block bounds the lifetime of this object; the unknown queue below is opened after it
        // has been destroyed.
        CupsScheduler::Unreachable away(*scheduler);
        EXPECT_EQ(print::DefaultPrinterName(), "");
        EXPECT_EQ(print::Printer::Open(CupsScheduler::kPlain), nullptr);
    }
    EXPECT_EQ(print::Printer::Open("pantomime_no_such_queue"), nullptr);
}

struct SettingsCase {
    const char* name;
    const char* printer;
    // Name=value pairs separated by spaces; empty when the user has set none.
    const char* options;  // the user's options of the printer
    // What GetSettings must return; when false, the numbers below are not compared.
    bool usable;
    // Sheet sizes are in hundredths of a millimetre: 10500 x 14800 is A6, 105 x 148 mm.
    int32_t sheetWidth, sheetLength, xDpi, yDpi;
};

// Shares its name with print::PrinterSettings, so the service's type must be written with its
// namespace inside these tests.
class PrinterSettings : public PrintTest, public ::testing::WithParamInterface<SettingsCase> {};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SettingsCase; without it a failing case would be shown as raw bytes.
void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }

TEST_P(PrinterSettings, ComeFromTheMediaAndResolutionTheDestinationStates) {
    const SettingsCase& c = GetParam();
    scheduler->SetDefault(c.printer, c.options);
    std::unique_ptr<print::Printer> printer = print::Printer::Open(c.printer);
    ASSERT_NE(printer, nullptr);
    print::PrinterSettings s;
    // Checks both directions: a usable printer must give settings, and an unusable one must be
    // refused, after which s is not looked at.
    ASSERT_EQ(printer->GetSettings(s), c.usable);
    if (!c.usable) return;
    EXPECT_EQ(s.sheetWidth, c.sheetWidth);
    EXPECT_EQ(s.sheetLength, c.sheetLength);
    EXPECT_EQ(s.xDpi, c.xDpi);
    EXPECT_EQ(s.yDpi, c.yDpi);
    // Every queue of the scheduler can print landscape; none is landscape by default.
    EXPECT_TRUE(s.orientationSupported);
    EXPECT_EQ(s.orientation, print::Orientation::Portrait);
    s.orientation = print::Orientation::Landscape;
    // Landscape must be accepted and also still be set afterwards.
    ASSERT_TRUE(printer->ApplySettings(s));
    EXPECT_EQ(s.orientation, print::Orientation::Landscape);
}

// The expected values follow from unit conversion: Letter is 8.5 x 11 inches, so 8.5 * 2540 =
// 21590 and 11 * 2540 = 27940. 118 dots per centimetre are 118 * 2.54 = 299.72 per inch, expected
// as 300. The case names become parts of the test names, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Queues, PrinterSettings,
    ::testing::Values(
        SettingsCase{"description_file_a6_600", CupsScheduler::kA6At600, "", true, 10500, 14800, 600, 600},
        SettingsCase{"description_file_letter_72", CupsScheduler::kLetterAt72, "", true, 21590, 27940, 72, 72},
        SettingsCase{"nothing_stated_a4_300", CupsScheduler::kPlain, "", true, 21000, 29700, 300, 300},
        SettingsCase{"user_options_first", CupsScheduler::kA6At600, "media=na_letter_8.5x11in printer-resolution=150x300dpi",
                     true, 21590, 27940, 150, 300},
        SettingsCase{"old_media_name_and_dots_per_cm", CupsScheduler::kPlain, "media=A5 printer-resolution=118dpcm",
                     true, 14800, 21000, 300, 300},
        SettingsCase{"resolution_beyond_any_printer", CupsScheduler::kPlain, "printer-resolution=20000dpi", false, 0,
                     0, 0, 0}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.name); });

// A 3 x 2 picture of six colours stretched three times over (10, 20) of a
// Letter page at 72 dpi, a 2 x 2 one half off the page's top-left corner, and a
// second, empty page.
class PageLayout : public PrintTest, public ::testing::WithParamInterface<print::Orientation> {};

TEST_P(PageLayout, PicturesLieWhereTheyWereStretchedOnTheTurnedOrUnturnedSheet) {
    const bool landscape = GetParam() == print::Orientation::Landscape;
    std::unique_ptr<print::PrinterContext> context = Context(CupsScheduler::kLetterAt72, GetParam());
    ASSERT_NE(context, nullptr);
    // Letter at 72 dpi is 8.5 * 72 = 612 by 11 * 72 = 792 pixels; landscape swaps the two for the
    // page, while the sheet checked further down keeps them.
    EXPECT_EQ(context->PageWidth(), landscape ? 792 : 612);
    EXPECT_EQ(context->PageHeight(), landscape ? 612 : 792);
    EXPECT_EQ(context->DpiX(), 72);
    EXPECT_EQ(context->DpiY(), 72);

    const std::vector<std::vector<uint32_t>> six = {{0x100000, 0x200000, 0x300000}, {0x001000, 0x002000, 0x003000}};
    const std::vector<std::vector<uint32_t>> four = {{0x000010, 0x000020}, {0x000030, 0x000040}};
    const Bitmap a = MakeBitmap(six), b = MakeBitmap(four);
    ASSERT_TRUE(context->StartDoc("layout"));
    ASSERT_TRUE(context->StartPage());
    // The rectangle is left, top, width, height: 3 x 2 pixels onto 9 x 6, so each source pixel
    // covers a 3 x 3 square.
    EXPECT_TRUE(context->StretchBitmap({10, 20, 9, 6}, a.header, a.bits));
    // Starts at -3, so only the source's bottom-right pixel reaches the page, as the square from
    // (0, 0) to (2, 2).
    EXPECT_TRUE(context->StretchBitmap({-3, -3, 6, 6}, b.header, b.bits));
    ASSERT_TRUE(context->EndPage());
    ASSERT_TRUE(context->StartPage());
    // The second page is still open here: EndDoc has to finish it, and it counts as a page
    // although nothing was drawn on it.
    ASSERT_TRUE(context->EndDoc());

    const std::vector<PrintedJob> jobs = scheduler->TakeJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].completed);
    EXPECT_EQ(jobs[0].title, "layout");
    const std::vector<PwgPage> pages = Pages(jobs[0]);
    ASSERT_EQ(pages.size(), 2u);
    for (const PwgPage& page : pages) {
        // The sheet as it is fed, whatever the orientation.
        EXPECT_EQ(page.pageSizeName, "na_letter_8.5x11in");
        EXPECT_EQ(page.widthPoints, 612u);
        EXPECT_EQ(page.lengthPoints, 792u);
        EXPECT_EQ(page.width, 612u);
        EXPECT_EQ(page.height, 792u);
        EXPECT_EQ(page.xDpi, 72u);
        EXPECT_EQ(page.yDpi, 72u);
        EXPECT_EQ(page.colorSpace, testing_support::kPwgSrgb);
        EXPECT_EQ(page.numColors, 3u);
        // Both page headers carry the count for the whole document, the first one included.
        EXPECT_EQ(page.totalPageCount, 2u);
    }
    // Page pixel (x, y) on the sheet: a landscape page is turned a quarter
    // counter-clockwise, its top along the sheet's left edge.
    auto sheetPixel = [&](const PwgPage& page, int32_t x, int32_t y) {
        // In landscape, page pixel (0, 0) is sheet pixel (0, 791), the bottom-left corner, and
        // page pixel (791, 0) is sheet pixel (0, 0).
        return landscape ? page.At(static_cast<uint32_t>(y), static_cast<uint32_t>(791 - x))
                         : page.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    };
    int32_t drawn = 0;
    for (int32_t y = 0; y < context->PageHeight(); ++y)
        for (int32_t x = 0; x < context->PageWidth(); ++x) {
            uint32_t expected = 0xFFFFFF;
            // Adding 3 undoes the offset of -3: for x from 0 to 2, (x + 3) / 3 is 1, and likewise
            // for y, so the colour is four[1][1], 0x000040. The sum is also never negative, which
            // the cast to size_t needs.
            if (x < 3 && y < 3) expected = four[static_cast<size_t>((y + 3) / 3)][static_cast<size_t>((x + 3) / 3)];
            if (x >= 10 && x < 19 && y >= 20 && y < 26)
                expected = six[static_cast<size_t>((y - 20) / 3)][static_cast<size_t>((x - 10) / 3)];
            // The walk is over page pixels in both orientations; only this lookup knows about the
            // turn.
            const uint32_t got = sheetPixel(pages[0], x, y);
            if (got != 0xFFFFFF) ++drawn;
            // Fatal, so a misplaced picture is reported once and not for up to 612 * 792 pixels.
            ASSERT_EQ(got, expected) << "page pixel " << x << ", " << y;
        }
    // 54 pixels of the first picture and 9 of the second. No source colour is white, so a picture
    // that failed to appear cannot pass as paper.
    EXPECT_EQ(drawn, 9 * 6 + 3 * 3);
    for (uint8_t byte : pages[1].rgb) ASSERT_EQ(byte, 0xFF);
}

INSTANTIATE_TEST_SUITE_P(Orientations, PageLayout,
                         ::testing::Values(print::Orientation::Portrait, print::Orientation::Landscape),
                         [](const ::testing::TestParamInfo<print::Orientation>& info) {
                             return info.param == print::Orientation::Landscape ? "landscape" : "portrait";
                         });

// Collects every refusal in one test and looks for jobs only at its end, so a job from any of the
// steps fails it.
TEST_F(PrintTest, WhatIsRefusedPrintsNothing) {
    const Bitmap good = MakeBitmap({{0x102030, 0x405060}});
    std::unique_ptr<print::PrinterContext> context = Context(CupsScheduler::kLetterAt72, print::Orientation::Portrait);
    ASSERT_NE(context, nullptr);
    // Nothing without a document or a page; a document without pages is no job.
    EXPECT_FALSE(context->StartPage());
    EXPECT_FALSE(context->EndDoc());
    ASSERT_TRUE(context->StartDoc("no pages"));
    // A second StartDoc is refused but leaves the open document alone, since EndDoc still succeeds
    // below.
    EXPECT_FALSE(context->StartDoc("twice"));
    EXPECT_FALSE(context->StretchBitmap({0, 0, 2, 1}, good.header, good.bits));
    EXPECT_FALSE(context->EndPage());
    ASSERT_TRUE(context->EndDoc());
    // Bitmaps of other layouts, or with fewer bytes than they claim; then a
    // document whose context goes before it ends.
    ASSERT_TRUE(context->StartDoc("dropped"));
    ASSERT_TRUE(context->StartPage());
    EXPECT_FALSE(context->StartPage());
    // Each bad header starts as a fresh copy of the good one, so that one field alone explains the
    // refusal.
    print::BitmapHeader header = good.header;
    header.bitCount = 24;
    EXPECT_FALSE(context->StretchBitmap({0, 0, 2, 1}, header, good.bits));
    header = good.header;
    // A negative height is the bitmap convention for rows stored top-down.
    header.height = -1;
    EXPECT_FALSE(context->StretchBitmap({0, 0, 2, 1}, header, good.bits));
    header = good.header;
    header.compression = 1;
    EXPECT_FALSE(context->StretchBitmap({0, 0, 2, 1}, header, good.bits));
    // Two pixels of four bytes need 8 bytes; this span has 7.
    EXPECT_FALSE(context->StretchBitmap({0, 0, 2, 1}, good.header, std::span(good.bits).first(7)));
    EXPECT_FALSE(context->StretchBitmap({0, 0, 0, 1}, good.header, good.bits));
    // The unaltered bitmap is accepted after all the refusals, so the page stayed usable, and the
    // document dropped next has something on it.
    ASSERT_TRUE(context->StretchBitmap({0, 0, 2, 1}, good.header, good.bits));
    // Destroys the context with its page and document open; the last loop would report a job if
    // this sent one.
    context.reset();
    // A printer that takes no jobs.
    context = Context(CupsScheduler::kRefusing, print::Orientation::Portrait);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(context->StartDoc("refused"));
    ASSERT_TRUE(context->StartPage());
    ASSERT_TRUE(context->StretchBitmap({0, 0, 2, 1}, good.header, good.bits));
    // The refusal shows only here: starting the document and drawing succeed on this queue as on
    // others.
    EXPECT_FALSE(context->EndDoc());
    // Settings no sheet can have.
    print::PrinterSettings settings;
    settings.xDpi = print::kMaxDpi + 1;
    EXPECT_EQ(print::PrinterContext::Create(CupsScheduler::kPlain, settings), nullptr);
    // Back to the defaults, so the resolution from the step before is not what gets refused.
    settings = {};
    settings.sheetLength = 0;
    EXPECT_EQ(print::PrinterContext::Create(CupsScheduler::kPlain, settings), nullptr);
    EXPECT_EQ(print::PrinterContext::Create("pantomime_no_such_queue", print::PrinterSettings{}), nullptr);
    for (const PrintedJob& job : scheduler->TakeJobs()) ADD_FAILURE() << "job " << job.title << " on " << job.printer;
}

}  // namespace
