// GetPrinter and PrintRect against the tests' own print scheduler: the name
// and its size contract, the captured rectangle on one landscape page enlarged
// by the printer's resolution over the screen's and centred, read back from
// the job file; and the calls that print nothing.
#include "animation/ani_template.h"
#include "animation/animation.h"
#include "core/game.h"
#include "devices/d3d_graphic_device.h"
#include "devices/print_script.h"
#include "devices/printing.h"
#include "support/cups_scheduler.h"
#include "support/engine_fixture.h"
#include "support/plain_image_writer.h"
#include "support/pwg_raster_reader.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

using testing_support::CupsScheduler;
using testing_support::PrintedJob;
using testing_support::PwgPage;

constexpr int32_t kScreenWidth = 160;
constexpr int32_t kScreenHeight = 120;
// The scene: four quadrants of 80 x 60 pixels.
constexpr uint32_t kTopLeft = 0xFFC02010u, kTopRight = 0xFF10C020u;
constexpr uint32_t kBottomLeft = 0xFF2010C0u, kBottomRight = 0xFFC0C010u;
// The rectangle the tests print: 100 x 50 pixels around the scene's centre.
constexpr const char* kRect = "30, 35, 130, 85";

class PrintScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        PANTOMIME_REQUIRE_SCHEDULER(scheduler);
        scheduler->SetDefault(CupsScheduler::kA6At600);
        scheduler->TakeJobs();
        ASSERT_TRUE(engine.Start("addPath(\"../data/\")"));
        engine.CreateConsole();
        device = static_cast<CD3DGraphicDevice*>(engine.Game().graphicDevice);
        ASSERT_TRUE(device->Init(kScreenWidth, kScreenHeight, false, false, "print test", nullptr, nullptr));
        testing_support::TestPicture scene = testing_support::SolidPicture(kScreenWidth, kScreenHeight, kTopLeft);
        testing_support::FillRect(scene, 80, 0, 80, 60, kTopRight);
        testing_support::FillRect(scene, 0, 60, 80, 60, kBottomLeft);
        testing_support::FillRect(scene, 80, 60, 80, 60, kBottomRight);
        engine.WriteFile("data/scene.png", testing_support::EncodePng(scene));
        engine.Game().SetGroupLayer("", 1);
        AniTemplateDefaults d;
        d.firstFrame = d.lastFrame = d.subLayer = 1;
        new AniTemplate("scene", "scene.png", d);
        animation = new CAnimation({.templateName = "scene", .loops = 0, .visible = true, .firstFrame = 1,
                                    .lastFrame = 1, .subLayer = 1, .startX = 0, .startY = 0, .endX = 0, .endY = 0});
        ASSERT_TRUE(animation->IsComplete()) << engine.ConsoleLog();
    }
    void TearDown() override {
        if (scheduler) scheduler->SetDefault("");
    }

    bool CaptureClosed() {
        platform::gfx::Device* d = device->GetD3DDevice();
        return d->GetRenderTarget(0) == d->GetBackBuffer();
    }

    // Calls PrintRect from a script and checks that it gives back no value.
    void PrintRect(const std::string& arguments) {
        engine.Lua("results = select('#', PrintRect(" + arguments + "))");
        EXPECT_EQ(engine.Number("results"), 0);
        EXPECT_TRUE(CaptureClosed());
    }

    testing_support::EngineFixture engine;
    CupsScheduler* scheduler = nullptr;
    CD3DGraphicDevice* device = nullptr;
    CAnimation* animation = nullptr;
};

TEST_F(PrintScriptTest, GetPrinterNamesTheDefaultPrinterOrNone) {
    engine.Lua("name = GetPrinter()");
    EXPECT_EQ(engine.String("name"), CupsScheduler::kA6At600);
    scheduler->SetDefault("");
    engine.Lua("name = GetPrinter()");
    EXPECT_EQ(engine.String("name"), "");
    scheduler->SetDefault(CupsScheduler::kPlain);
    {
        CupsScheduler::Unreachable away(*scheduler);
        engine.Lua("name = GetPrinter()");
        EXPECT_EQ(engine.String("name"), "");
    }

    // The size contract: the name's length + 1 on return; written only when shorter than the capacity.
    const std::string name = CupsScheduler::kPlain;
    const uint32_t needed = static_cast<uint32_t>(name.size() + 1);
    char buffer[64];
    for (uint32_t capacity : {needed - 1, needed, uint32_t{64}}) {
        std::memset(buffer, 'x', sizeof buffer);
        uint32_t size = capacity;
        const bool written = GetDefaultPrinterName(buffer, size);
        EXPECT_EQ(written, capacity >= needed) << capacity;
        EXPECT_EQ(size, needed) << capacity;
        if (written) EXPECT_STREQ(buffer, name.c_str());
        else EXPECT_EQ(buffer[0], 'x');
    }
    scheduler->SetDefault("");
    uint32_t size = 64;
    EXPECT_FALSE(GetDefaultPrinterName(buffer, size));
    EXPECT_EQ(size, 64u);
}

// The 100 x 50 rectangle on each kind of printer: the page is the sheet turned
// to landscape, the picture enlarged by max / min of the printer's and the
// screen's (96 dpi) resolution and centred.
struct PageCase {
    const char* name;
    const char* printer;
    const char* pageSizeName;
    uint32_t sheetWidth, sheetHeight, dpi;   // the sheet as fed
    int32_t dw, dh, dx, dy;                  // the picture on the landscape page
};

class PrintedRect : public PrintScriptTest, public ::testing::WithParamInterface<PageCase> {};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

TEST_P(PrintedRect, LiesCentredOnOneLandscapePage) {
    const PageCase& c = GetParam();
    scheduler->SetDefault(c.printer);
    PrintRect(kRect);
    const std::vector<PrintedJob> jobs = scheduler->TakeJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].completed);
    EXPECT_EQ(jobs[0].printer, c.printer);
    EXPECT_EQ(jobs[0].title, "Print Screen");
    std::vector<PwgPage> pages;
    std::string error;
    ASSERT_TRUE(testing_support::ReadPwgRaster(jobs[0].document, pages, error)) << error;
    ASSERT_EQ(pages.size(), 1u);
    const PwgPage& page = pages[0];
    EXPECT_EQ(page.pageSizeName, c.pageSizeName);
    ASSERT_EQ(page.width, c.sheetWidth);
    ASSERT_EQ(page.height, c.sheetHeight);
    EXPECT_EQ(page.xDpi, c.dpi);
    EXPECT_EQ(page.yDpi, c.dpi);

    // Landscape: page pixel (x, y) lies at sheet column y, row (length - 1 - x).
    const int32_t pageWidth = static_cast<int32_t>(c.sheetHeight);
    auto at = [&](int32_t x, int32_t y) {
        return page.At(static_cast<uint32_t>(y), static_cast<uint32_t>(pageWidth - 1 - x));
    };
    // Nothing but the picture is printed, and it covers exactly its rectangle.
    uint32_t minC = UINT32_MAX, maxC = 0, minR = UINT32_MAX, maxR = 0;
    for (uint32_t r = 0; r < page.height; ++r)
        for (uint32_t col = 0; col < page.width; ++col) {
            const uint32_t p = page.At(col, r);
            if (p == 0xFFFFFF) continue;
            ASSERT_TRUE(p == (kTopLeft & 0xFFFFFF) || p == (kTopRight & 0xFFFFFF) || p == (kBottomLeft & 0xFFFFFF) ||
                        p == (kBottomRight & 0xFFFFFF))
                << std::hex << p;
            minC = std::min(minC, col), maxC = std::max(maxC, col);
            minR = std::min(minR, r), maxR = std::max(maxR, r);
        }
    EXPECT_EQ(minC, static_cast<uint32_t>(c.dy));
    EXPECT_EQ(maxC, static_cast<uint32_t>(c.dy + c.dh - 1));
    EXPECT_EQ(minR, static_cast<uint32_t>(pageWidth - c.dx - c.dw));
    EXPECT_EQ(maxR, static_cast<uint32_t>(pageWidth - 1 - c.dx));
    // Its corners are the rectangle's: the picture is neither turned further nor mirrored.
    EXPECT_EQ(at(c.dx, c.dy), kTopLeft & 0xFFFFFF);
    EXPECT_EQ(at(c.dx + c.dw - 1, c.dy), kTopRight & 0xFFFFFF);
    EXPECT_EQ(at(c.dx, c.dy + c.dh - 1), kBottomLeft & 0xFFFFFF);
    EXPECT_EQ(at(c.dx + c.dw - 1, c.dy + c.dh - 1), kBottomRight & 0xFFFFFF);
}

INSTANTIATE_TEST_SUITE_P(
    Printers, PrintedRect,
    ::testing::Values(
        // 600 / 96 = 6.25: 625 x 312 on a 3496 x 2480 page.
        PageCase{"a6_at_600_dpi", CupsScheduler::kA6At600, "iso_a6_105x148mm", 2480, 3496, 600, 625, 312, 1436,
                 1084},
        // A printer below the screen's resolution enlarges by 96 / 72 as well: 133 x 66.
        PageCase{"letter_at_72_dpi", CupsScheduler::kLetterAt72, "na_letter_8.5x11in", 612, 792, 72, 133, 66, 330,
                 273},
        // Nothing stated: A4 at 300 dpi, 3.125 times: 312 x 156 on a 3507 x 2480 page.
        PageCase{"a4_at_300_dpi", CupsScheduler::kPlain, "iso_a4_210x297mm", 2480, 3507, 300, 312, 156, 1597, 1162}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

TEST_F(PrintScriptTest, NothingIsPrintedWithoutACaptureOrAPrinterThatTakesTheJob) {
    // Empty, negative or wrapping rectangles, and one no capture texture can hold.
    for (const char* rect : {"30, 35, 30, 85", "130, 35, 30, 85", "30, 85, 130, 35", "0/0, 0, 10, 10",
                             "-2147483648, 0, 2147483647, 10", "0, 0, 9000, 10"})
        PrintRect(rect);
    // No default printer, one whose settings are refused, one that refuses jobs, no scheduler.
    scheduler->SetDefault("");
    PrintRect(kRect);
    scheduler->SetDefault(CupsScheduler::kPlain, "printer-resolution=20000dpi");
    PrintRect(kRect);
    scheduler->SetDefault(CupsScheduler::kRefusing);
    PrintRect(kRect);
    scheduler->SetDefault(CupsScheduler::kA6At600);
    {
        CupsScheduler::Unreachable away(*scheduler);
        PrintRect(kRect);
    }
    for (const PrintedJob& job : scheduler->TakeJobs()) ADD_FAILURE() << "job " << job.id << " on " << job.printer;
    EXPECT_FALSE(engine.Game().halted);
    EXPECT_EQ(engine.ConsoleLog().find("rror"), std::string::npos) << engine.ConsoleLog();
}

TEST_F(PrintScriptTest, AFatalErrorInTheDrawClosesTheCaptureAndPrintsNothing) {
    animation->currentFrame = 5;  // the picture has one frame
    lua_State* L = engine.Game().luaState;
    lua_settop(L, 0);
    for (int v : {30, 35, 130, 85}) lua_pushnumber(L, v);
    ++engine.Game().haltCatchers;  // as inside the frame loop
    EXPECT_THROW(scripts::PrintRect(L), HaltSignal);
    --engine.Game().haltCatchers;
    lua_settop(L, 0);
    EXPECT_TRUE(engine.Game().halted);
    EXPECT_NE(engine.ConsoleLog().find("out of range"), std::string::npos) << engine.ConsoleLog();
    // Frames go to the screen again at once, not into a capture left open.
    EXPECT_TRUE(CaptureClosed());
    EXPECT_TRUE(scheduler->TakeJobs().empty());
}

}  // namespace
