// Exposure sheets read from files laid out line by line: the older form's
// column runs, masks and the counts it believes only as far as the file backs
// them; the tagged form's named columns, empty and short rows, its mask, and
// the files it refuses; the class that createXSheet picks from the first line.
#include "animation_fixture.h"

#include "animation/x_sheet.h"
#include "animation/x_sheet20.h"
#include "platform/window/window.h"
#include "support/sheet_file_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace testing_support;
using animation_test::AnimationTest;

class XSheetTest : public AnimationTest {
protected:
    void SetUp() override {
        StartGame("");
        engine.CreateConsole();
    }
    XSheet* Older(const std::string& text, const std::string& name = "s") {
        return new XSheet(name, Data(name + ".xsh", text));
    }
    // Column c's index at each row, for rows 0 .. rows - 1.
    static std::vector<int32_t> Column(const XSheet& sheet, int32_t c, int32_t rows) {
        std::vector<int32_t> out;
        for (int32_t r = 0; r < rows; ++r) out.push_back(sheet.GetImageIndex(r, c));
        return out;
    }
};

TEST_F(XSheetTest, ACellCountsWithinItsColumnsRunOfImages) {
    // Runs: column 0 images 0-3, column 1 images 4-5, column 2 images 6-10.
    XSheet* sheet = Older(EncodeXSheet(3, 3, {4, 2, 5}, {{1, 0, 2}, {4, 2, 5}, {-3, 1, 1}}));
    EXPECT_EQ(sheet->path, "../data/s.xsh");
    EXPECT_EQ(sheet->GetColumnCount(), 3);
    EXPECT_EQ(sheet->rowCount, 3);
    EXPECT_EQ(Column(*sheet, 0, 3), (std::vector<int32_t>{0, 3, -1}));
    EXPECT_EQ(Column(*sheet, 1, 3), (std::vector<int32_t>{-1, 5, 4}));
    EXPECT_EQ(Column(*sheet, 2, 3), (std::vector<int32_t>{7, 10, 6}));
    // Outside the sheet: nothing.
    for (auto [row, column] : {std::pair{3, 0}, {-1, 0}, {0, 3}, {0, -1}})
        EXPECT_EQ(sheet->GetImageIndex(row, column), -1) << row << ", " << column;
    EXPECT_EQ(Game().xSheets, std::vector<XSheet*>{sheet});
    EXPECT_EQ(FindXSheet("s"), sheet);
    EXPECT_EQ(engine.ConsoleLog(), "");
}

TEST_F(XSheetTest, ANonEmptyMaskShowsExactlyTheColumnsMarkedOne) {
    XSheet* sheet = Older(EncodeXSheet(3, 1, {1, 1, 1}, {{1, 1, 1}}));
    const struct {
        const char* mask;
        std::vector<int32_t> shown;  // the index of each column, -1 hidden
    } cases[] = {
        {nullptr, {0, 1, 2}},
        {"", {0, 1, 2}},
        {"010", {-1, 1, -1}},
        {"111", {0, 1, 2}},
        {"1x1", {0, -1, 2}},
        {"01", {-1, 1, -1}},  // beyond its end a mask marks nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask ? c.mask : "none");
        sheet->SetLayMask(c.mask);
        EXPECT_EQ((std::vector<int32_t>{sheet->GetImageIndex(0, 0), sheet->GetImageIndex(0, 1),
                                        sheet->GetImageIndex(0, 2)}),
                  c.shown);
    }
}

TEST_F(XSheetTest, TheOlderFormBelievesItsCountsOnlyAsFarAsTheFileHoldsValues) {
    const struct {
        const char* what;
        std::string text;
        int32_t columns, rows;
        std::vector<int32_t> column0;  // column 0 at rows 0 .. 2
    } cases[] = {
        {"line breaks and blanks are alike", "2 3 1\n1 1 2\n1\n\n1 1", 2, 3, {0, 0, 0}},
        {"CR LF line ends", EncodeXSheet(2, 2, {2, 1}, {{2, 1}, {1, -1}}, true), 2, 2, {1, 0, -1}},
        {"cells that are missing read -1", "2 3\n1\n1\n1 1\n1", 2, 3, {0, 0, -1}},
        {"reading stops at a value that is not a number", "1 3\n2\n1\nx\n2", 1, 3, {0, -1, -1}},
        {"a number beyond int32 stops it too", "1 2\n2\n99999999999\n2", 1, 2, {-1, -1, -1}},
        {"negative counts count as 0", "-3 -7\n1\n1\n", 0, 0, {-1, -1, -1}},
        {"a header alone", "2 1", 0, 1, {-1, -1, -1}},
        {"an empty file", "", 0, 0, {-1, -1, -1}},
        // Huge stated counts ask for nothing: the columns the file has counts
        // for, the rows it has cells for; the stated rows remain the frames.
        {"huge counts", "2147483647 2000000000\n1 2 3\n", 3, 2000000000, {-1, -1, -1}},
        {"a huge row count", "1 2000000000\n1\n1\n1\n", 1, 2000000000, {0, 0, -1}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        XSheet* sheet = Older(c.text, "s" + std::to_string(n++));
        EXPECT_EQ(sheet->GetColumnCount(), c.columns);
        EXPECT_EQ(sheet->rowCount, c.rows);
        EXPECT_EQ(Column(*sheet, 0, 3), c.column0);
        EXPECT_LE(sheet->cells.size(), 3u);
    }
    EXPECT_EQ(engine.ConsoleLog(), "");
}

TEST_F(XSheetTest, TheOlderFormReportsAMissingFileAndATakenNameButRegistersAllTheSame) {
    XSheet* missing = new XSheet("gone", "gone.xsh");
    EXPECT_TRUE(Reported("can't find xsheet :gone.xsh\n")) << engine.ConsoleLog();
    EXPECT_EQ(missing->path, "");
    EXPECT_EQ(missing->GetColumnCount(), 0);
    EXPECT_EQ(FindXSheet("gone"), missing);

    Game().ClearConsole();
    XSheet* first = Older(EncodeXSheet(1, 1, {1}, {{1}}), "twin");
    XSheet* second = Older(EncodeXSheet(1, 2, {1}, {{1}, {1}}), "twin");
    EXPECT_TRUE(Reported("XSheet with name twin already exist!\n"));
    EXPECT_EQ(FindXSheet("twin"), second);  // the last of that name
    delete second;
    EXPECT_EQ(FindXSheet("twin"), first);
}

// An at30 file of 10 frames whose layers body, arm and head have the first-frame
// fields 0, 4 and 7; a second layer arm follows with 0.
class XSheet20Test : public XSheetTest {
protected:
    void SetUp() override {
        XSheetTest::SetUp();
        AtFile file;
        file.layers = {{"body", 0, 4}, {"arm", 4, 3}, {"head", 7, 3}, {"arm", 0, 1}};
        for (int32_t i = 0; i < 10; ++i) {
            AtFrame frame;
            frame.width = frame.height = 4;
            file.frames.push_back(frame);
        }
        file.textures = {EncodePng(SolidPicture(4, 4, 0xFFFFFFFFu))};
        AniTemplateDefaults d;
        d.subLayer = 1;
        container = (new AniTemplate("figure", Data("figure.at", EncodeAt30(file)), d))->container;
        ASSERT_NE(container, nullptr);
    }
    XSheet20* Load(const std::string& text, const std::string& name = "s") {
        auto* sheet = new XSheet20;
        if (sheet->Load(name, Data(name + ".xsh", text))) return sheet;
        delete sheet;
        return nullptr;
    }
    std::vector<int32_t> Row(const XSheet20& sheet, int32_t row) {
        std::vector<int32_t> out;
        for (int32_t c = 0; c < sheet.GetColumnCount(); ++c) out.push_back(sheet.GetImageIndex(c, row, *container));
        return out;
    }
    ImageContainer* container = nullptr;
};

TEST_F(XSheet20Test, ColumnsNameLayersAndCellsCountWithinThem) {
    XSheet20* sheet = Load(EncodeXSheet20({"body", "arm", "head"}, {"1;2;3", "3;;5", "", "4;0;1", " 2 x ; -1 ;+3"}));
    ASSERT_NE(sheet, nullptr) << engine.ConsoleLog();
    EXPECT_EQ(sheet->rowCount, 4);  // the empty line is no row
    EXPECT_EQ(Row(*sheet, 0), (std::vector<int32_t>{0, 5, 9}));
    // An empty field is the empty cell.
    EXPECT_EQ(Row(*sheet, 1), (std::vector<int32_t>{2, -1, 11}));
    // A cell of 0 is the frame just before the layer's first.
    EXPECT_EQ(Row(*sheet, 2), (std::vector<int32_t>{3, 3, 7}));
    // The first token counts, by its leading number; -1 is the empty cell.
    EXPECT_EQ(Row(*sheet, 3), (std::vector<int32_t>{1, -1, 9}));
    EXPECT_EQ(Row(*sheet, 4), (std::vector<int32_t>{-1, -1, -1}));
    EXPECT_EQ(sheet->GetImageIndex(3, 0, *container), -1);
    EXPECT_EQ(sheet->GetImageIndex(-1, 0, *container), -1);
    EXPECT_EQ(Game().xSheets20, std::vector<XSheet20*>{sheet});
    EXPECT_EQ(FindXSheet20("s"), sheet);
    EXPECT_EQ(engine.ConsoleLog(), "");
}

TEST_F(XSheet20Test, ShortRowsMoveTheLaterCellsOfTheColumnsTheyMissUp) {
    XSheet20* sheet = Load(EncodeXSheet20({"body", "arm"}, {";5", "1", "2;1", "3;2"}, true));
    ASSERT_NE(sheet, nullptr) << engine.ConsoleLog();
    EXPECT_EQ(sheet->rowCount, 4);
    EXPECT_EQ(sheet->columns[1].cells, (std::vector<int32_t>{5, 1, 2}));
    EXPECT_EQ(Row(*sheet, 0), (std::vector<int32_t>{-1, 8}));
    EXPECT_EQ(Row(*sheet, 1), (std::vector<int32_t>{0, 4}));
    EXPECT_EQ(Row(*sheet, 3), (std::vector<int32_t>{2, -1}));
}

TEST_F(XSheet20Test, AColumnNamingNoLayerShowsNothingAndTheMaskHidesColumnsMarkedOne) {
    XSheet20* sheet = Load(EncodeXSheet20({"body", "tail", "head", "Arm"}, {"1;1;1;1"}));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(Row(*sheet, 0), (std::vector<int32_t>{0, -1, 7, -1}));
    sheet->SetLayMask("010");
    EXPECT_EQ(Row(*sheet, 0), (std::vector<int32_t>{0, -1, 7, -1}));
    sheet->SetLayMask("1");
    EXPECT_EQ(Row(*sheet, 0), (std::vector<int32_t>{-1, -1, 7, -1}));
    sheet->SetLayMask("001");
    EXPECT_EQ(Row(*sheet, 0), (std::vector<int32_t>{0, -1, -1, -1}));
    sheet->SetLayMask(nullptr);
    EXPECT_EQ(Row(*sheet, 0), (std::vector<int32_t>{0, -1, 7, -1}));
    // The first layer of a name wins.
    XSheet20* arm = Load(EncodeXSheet20({"arm"}, {"2"}), "arm");
    EXPECT_EQ(Row(*arm, 0), (std::vector<int32_t>{5}));
}

TEST_F(XSheet20Test, FilesThatCannotBeASheetLoadNothing) {
    const struct {
        const char* what;
        std::string text;
        const char* report;  // null: no report
    } cases[] = {
        {"an empty file", "", nullptr},
        {"another first line", TextLines({"XSheet;", "body", "1"}), nullptr},
        {"the tag without its \";\"", TextLines({"XSheet20", "body", "1"}), nullptr},
        {"no column names", TextLines({"XSheet20;", " ; ;", "1"}), "XSheet20 s: s.xsh names no column\n"},
        {"no second line", TextLines({"XSheet20;anything"}), "XSheet20 s: s.xsh names no column\n"},
        {"a row ending in \";\"", EncodeXSheet20({"body", "arm"}, {"1;2", "1;2;"}),
         "XSheet20 s: line 4 of s.xsh has 3 fields for 2 columns\n"},
        {"a line beyond 999 characters", EncodeXSheet20({"body"}, {"1", std::string(1000, '1')}),
         "XSheet20 s: line 4 of s.xsh is longer than 999 characters\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Game().ClearConsole();
        platform::window::ClearRecordedMessageBoxes();
        EXPECT_EQ(Load(c.text), nullptr);
        EXPECT_EQ(Game().xSheets20.size(), 0u);
        if (c.report) {
            EXPECT_TRUE(Reported(c.report)) << engine.ConsoleLog();
            EXPECT_TRUE(platform::window::RecordedMessageBoxes().empty());
        } else {
            EXPECT_EQ(engine.ConsoleLog(), "");
            const auto& boxes = platform::window::RecordedMessageBoxes();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, "Open XSheet Error");
            EXPECT_EQ(boxes[0].text, "Wrong XSheet Version!");
            EXPECT_EQ(boxes[0].icon, platform::window::MessageBoxIcon::Error);
        }
    }
    // A file found nowhere: silently nothing. A 999-character row is a row.
    EXPECT_FALSE(XSheet20().Load("s", "nowhere.xsh"));
    XSheet20* wide = Load(EncodeXSheet20({"body"}, {"2" + std::string(998, ' ')}));
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(Row(*wide, 0), (std::vector<int32_t>{1}));
}

TEST_F(XSheet20Test, CreateXSheetPicksTheClassFromTheFirstLineAsTheSearchDirectoriesHoldIt) {
    Data("old.xsh", EncodeXSheet(1, 2, {3}, {{1}, {2}}));
    Data("new.xsh", EncodeXSheet20({"body"}, {"1", "2", "3"}));
    Data("tagless.xsh", TextLines({"XSheet20", "body", "1"}));
    Data("bad.xsh", EncodeXSheet20({"body"}, {"1;2"}));
    engine.WriteFile("bin/here.xsh", EncodeXSheet(1, 1, {1}, {{1}}));
    for (const char* name : {"old", "new", "tagless", "bad", "here", "nowhere"})
        engine.Lua(std::string("createXSheet('") + name + "', '" + name + ".xsh')");
    ASSERT_NE(FindXSheet("old"), nullptr);
    EXPECT_EQ(FindXSheet("old")->rowCount, 2);
    ASSERT_NE(FindXSheet20("new"), nullptr);
    EXPECT_EQ(FindXSheet20("new")->rowCount, 3);
    // The tag without ";" keeps its line end: an older sheet that reads no numbers.
    ASSERT_NE(FindXSheet("tagless"), nullptr);
    EXPECT_EQ(FindXSheet("tagless")->rowCount, 0);
    EXPECT_EQ(FindXSheet20("bad"), nullptr);
    EXPECT_TRUE(Reported("XSheet20 bad: line 3 of bad.xsh has 2 fields for 1 columns\n")) << engine.ConsoleLog();
    EXPECT_FALSE(Reported("destructor error")) << engine.ConsoleLog();
    // A file that only the working directory holds, or no directory: nothing.
    EXPECT_EQ(FindXSheet("here"), nullptr);
    EXPECT_EQ(FindXSheet("nowhere"), nullptr);
    EXPECT_EQ(Game().xSheets.size(), 2u);
    EXPECT_EQ(Game().xSheets20.size(), 1u);
}

TEST_F(XSheet20Test, ASheetDroppedByCreateXSheetDoesNotHaltTheGame) {
    // The class is taken from the first search directory that holds the file,
    // the sheet read from the directory that served the last file: here a
    // file of another form, so the loaded sheet is dropped unregistered.
    engine.WriteFile("a/s.xsh", EncodeXSheet20({"body"}, {"1"}));
    engine.WriteFile("b/s.xsh", EncodeXSheet(1, 1, {1}, {{1}}));
    Game().searchPaths = {"../a/", "../b/"};
    Game().lastFoundDir = "../b/";
    platform::window::ClearRecordedMessageBoxes();
    engine.Lua("function make() createXSheet('s', 's.xsh') made = 1 end playScn('make')");
    engine.RunFrames(1);
    EXPECT_EQ(engine.Number("made"), 1);
    EXPECT_FALSE(Game().halted);
    EXPECT_EQ(engine.ConsoleLog(), "");
    EXPECT_EQ(platform::window::RecordedMessageBoxes().size(), 1u);
    EXPECT_TRUE(Game().xSheets20.empty());
    EXPECT_TRUE(Game().xSheets.empty());
}

}  // namespace
