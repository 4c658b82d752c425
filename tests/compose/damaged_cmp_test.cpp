// Damaged composition files and files that nest themselves: each is reported,
// loads nothing, and leaves nothing registered, whether the report returns
// (before the frame loop) or halts the frame.
#include "compose_fixture.h"

#include <functional>

namespace compose_test {
namespace {

// An element of each kind before a column: a refusal must come before anything is made.
CmpFile Valid() {
    CmpFile file = EmptyTimeline();
    // The layer name in the second element is what makes it a different kind from the first,
    // though both name the same file. Ids 1 to 3 differ, and the counts of three elements, one
    // column and one mark are what the damaged counts below are measured against.
    file.elements = {{.file = "figure.at", .id = 1}, {.file = "figure.at", .layer = "arm", .id = 2},
                     {.file = "inner.cmp", .id = 3}};
    file.columns = {{.file = "tone.wav"}};
    file.marks = {{.name = "m", .frame = 1}};
    return file;
}

// Where the records of Valid() begin in their blocks.
constexpr size_t kElementBytes = 56;
// Index 1 times 56 bytes gives 56. Its layer name offset lies 4 bytes in, so the layer case below
// overwrites the four bytes from 60 on.
constexpr size_t kLayerElement = kElementBytes;  // the second element, of kind 1

class DamagedCmpTest : public ComposeTest {
protected:
    // Expects a report that returns to the caller, so the load ends in a null pointer. The text in
    // `what` goes without its line break, which is added here.
    void ExpectRefused(const std::string& file, const std::string& what) {
        EXPECT_EQ(LoadCompose("D", file), nullptr) << what;
        EXPECT_TRUE(Reported("Cmp " + file + " is damaged: " + what + "\n")) << engine.ConsoleLog();
        ExpectNothingLeft();
        // Many cases expect the same text. Without this, the report of one case would satisfy the
        // check of the next.
        Game().console->Clear();
    }
};

TEST_F(DamagedCmpTest, BinaryFilesWithBadCountsBlobsOrOffsets) {
    struct Case {
        const char* name;
        // Runs on the separate blocks before they are joined, so byte offsets count from the start
        // of a block, not of the file.
        std::function<void(CmpBinaryBlocks&)> damage;
        const char* what;
    };
    // Offsets are signed and must lie inside the blob: the blob's own size is the first value too
    // large, and -1 and -5 are too small. Dropping one byte of the elements is enough for refusal,
    // as the counts then promise one byte more than the file has. The ten-byte header ends inside
    // its third number.
    const Case cases[] = {
        {"a huge frame count", [](CmpBinaryBlocks& b) { SetInt32At(b.header, 4, 100000000); },
         "its counts go beyond the end of the file"},
        {"one element more than it holds", [](CmpBinaryBlocks& b) { SetInt32At(b.header, 24, 4); },
         "its counts go beyond the end of the file"},
        {"a blob of 2 GiB", [](CmpBinaryBlocks& b) { SetInt32At(b.header, 0, 0x7FFFFFFF); },
         "its counts go beyond the end of the file"},
        {"a file cut short", [](CmpBinaryBlocks& b) { b.elements.pop_back(); },
         "its counts go beyond the end of the file"},
        {"a header cut short", [](CmpBinaryBlocks& b) { b = {b.header.substr(0, 10)}; },
         "it is shorter than its header"},
        {"a last text without its zero", [](CmpBinaryBlocks& b) { b.blob.back() = 'x'; },
         "its texts do not end with a zero byte"},
        {"a file name at the blob's end",
         [](CmpBinaryBlocks& b) { SetInt32At(b.elements, 0, static_cast<int32_t>(b.blob.size())); },
         "a file name lies outside its texts"},
        {"a file name before the blob", [](CmpBinaryBlocks& b) { SetInt32At(b.elements, 0, -5); },
         "a file name lies outside its texts"},
        {"a layer name beyond the blob", [](CmpBinaryBlocks& b) { SetInt32At(b.elements, kLayerElement + 4, 5000); },
         "a layer name lies outside its texts"},
        {"a sound file name before the blob", [](CmpBinaryBlocks& b) { SetInt32At(b.columns, 4, -1); },
         "a sound file name lies outside its texts"},
    };
    for (const Case& c : cases) {
        for (bool packed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (packed ? ", gzip-compressed" : ""));
            // Encoded anew for each run, since the damage changes the blocks in place and must not
            // pile up.
            CmpBinaryBlocks blocks = EncodeBinaryCmpBlocks(Valid());
            c.damage(blocks);
            Data("damaged.cmp", packed ? GzipBytes(blocks.Join()) : blocks.Join());
            ExpectRefused("damaged.cmp", c.what);
        }
    }
    // The seven counts are four bytes each, at bytes 0, 4 and so on to 24. A negative one has its
    // own report, apart from that for counts too large.
    for (size_t count = 0; count < 7; ++count) {
        SCOPED_TRACE("header count " + std::to_string(count) + " negative");
        CmpBinaryBlocks blocks = EncodeBinaryCmpBlocks(Valid());
        SetInt32At(blocks.header, 4 * count, -1);
        Data("damaged.cmp", blocks.Join());
        ExpectRefused("damaged.cmp", "a negative count");
    }
}

// Valid() in the text form with its four count lines as given.
std::string TextWithCounts(const std::string& frames, const std::string& elements, const std::string& columns,
                           const std::string& marks) {
    const std::string cell = "1;0;0;1;1;0;0;0;255;\n";
    // Only the count lines vary. The records always hold two cells for each of three elements, one
    // column and one mark, so they agree with the counts "2;", "3;", "1" and "1" alone.
    return "CMP\n" + frames + "\n100;\n;\n50;\n;\n" + elements + "\n" + "figure.at;;\n1;\n" + cell + cell +
           "figure.at;arm;\n2;\n" + cell + cell + "inner.cmp;;\n3;\n" + cell + cell + columns + "\n" +
           "0;\ntone.wav;\n0;\n0;\n" + marks + "\nm;1;\n0;\n";
}

TEST_F(DamagedCmpTest, TextFilesWithNegativeOrOversizedCounts) {
    // Shows that the text is sound with matching counts, so the refusals below come from the
    // counts. The loaded compose is a temporary, gone by the next statement.
    Data("good.cmp", TextWithCounts("2;", "3;", "1", "1"));
    EXPECT_EQ(Load("G", "good.cmp")->elements.size(), 3u);
    ExpectNothingLeft();

    struct Case {
        // Kept as text rather than numbers so that a case can leave out the ';'.
        const char* frames;
        const char* elements;
        const char* columns;
        const char* marks;
        const char* what;
    };
    // The last case guards the product of frames and elements: 2147483647 squared, cut to 32 bits,
    // is 1, which would pass for a tiny file.
    const Case cases[] = {
        {"-3;", "3;", "1", "1", "a negative count"},
        {"2", "3;", "1", "1", "a negative count"},  // without its ';' the count reads -100
        {"2;", "-1;", "1", "1", "a negative count"},
        {"2;", "3;", "-2", "1", "a negative count"},
        {"2;", "3;", "1", "-1;", "a negative count"},
        {"100000000;", "3;", "1", "1", "its counts go beyond the end of the file"},
        {"2;", "5000000;", "1", "1", "its counts go beyond the end of the file"},
        {"2;", "3;", "99999999", "1", "its counts go beyond the end of the file"},
        {"2;", "3;", "1", "2147483647", "its counts go beyond the end of the file"},
        {"2147483647;", "2147483647;", "1", "1", "its counts go beyond the end of the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.frames) + " " + c.elements + " " + c.columns + " " + c.marks);
        Data("damaged.cmp", TextWithCounts(c.frames, c.elements, c.columns, c.marks));
        ExpectRefused("damaged.cmp", c.what);
    }
}

TEST_F(DamagedCmpTest, ANestedFileThatHaltsTakesItsParentsObjectsAlong) {
    // The parent has made its whole-file element's template when its nested
    // file is refused, and the report halts the frame.
    CmpFile parent = EmptyTimeline();
    parent.elements = {{.file = "figure.at", .id = 1}, {.file = "damaged.cmp", .id = 2}};
    Data("parent.cmp", WriteTextCmp(parent));
    CmpBinaryBlocks damaged = EncodeBinaryCmpBlocks(Valid());
    damaged.blob.back() = 'x';
    Data("damaged.cmp", damaged.Join());

    // A count above zero makes the report throw HaltSignal instead of returning.
    ++Game().haltCatchers;  // as inside the frame loop
    EXPECT_THROW(LoadCompose("P", "parent.cmp"), HaltSignal);
    // No frame loop catches the signal here, so the test itself takes back the count and the
    // halted flag.
    --Game().haltCatchers;
    Game().halted = false;
    EXPECT_TRUE(Reported("Cmp damaged.cmp is damaged: its texts do not end with a zero byte\n"));
    ExpectNothingLeft();
}

TEST_F(DamagedCmpTest, FilesThatNestThemselves) {
    // self.cmp nests itself; a.cmp (text) nests b.cmp (binary), which nests
    // a.cmp under another spelling of its name.
    CmpFile self = EmptyTimeline();
    self.elements = {{.file = "self.cmp", .id = 1}};
    Data("self.cmp", WriteTextCmp(self));
    CmpFile a = EmptyTimeline();
    a.elements = {{.file = "b.cmp", .id = 1}};
    Data("a.cmp", WriteTextCmp(a));
    CmpFile b = EmptyTimeline();
    b.elements = {{.file = ".\\A.CMP", .kind = kElementNestedCompose, .id = 7}};
    Data("b.cmp", WriteBinaryCmp(b));

    std::unique_ptr<CCompose> loop = Load("S", "self.cmp");
    EXPECT_TRUE(Reported("Cmp self.cmp contains itself: compose S#1 is not loaded\n")) << engine.ConsoleLog();
    // The outer compose still loads; just the element that would close the loop stays without a
    // nested compose. The list is empty because it holds nested composes, not the root.
    EXPECT_TRUE(loop->elements[0].nestedName.empty());
    EXPECT_TRUE(Game().composes.empty());
    loop.reset();

    std::unique_ptr<CCompose> chain = Load("A", "a.cmp");
    // The name is the root's followed by the element id at each level: 1 in a.cmp, then 7 in
    // b.cmp. The report quotes the file name as the element spells it.
    EXPECT_TRUE(Reported("Cmp .\\A.CMP contains itself: compose A#1#7 is not loaded\n")) << engine.ConsoleLog();
    ASSERT_EQ(Game().composes.size(), 1u);
    EXPECT_EQ(Game().composes[0]->name, "A#1");
    EXPECT_TRUE(Game().composes[0]->elements[0].nestedName.empty());
    // Dropping the root must also remove A#1 from the game's list.
    chain.reset();
    ExpectNothingLeft();

    // When the report halts, the chain made so far goes with it.
    ++Game().haltCatchers;
    // The throw leaves no pointer to reset, so unwinding alone has to release A and A#1.
    EXPECT_THROW(LoadCompose("A", "a.cmp"), HaltSignal);
    --Game().haltCatchers;
    Game().halted = false;
    ExpectNothingLeft();
}

}  // namespace
}  // namespace compose_test
