// Loading compositions: both forms (the binary one plain and gzip-compressed)
// give one model; what loading makes (element templates with their image
// ranges, nested compositions, column templates) and how it is shared and
// named; the text form's field rules; names as data files spell them.
#include "compose_fixture.h"


#include <sstream>

namespace compose_test {
namespace {

// Every record of a composition as text, so that two loads compare in one
// assertion and a difference shows where it is. Names and volumes of the
// column templates differ by form and are left out.
std::string Describe(CCompose& c) {
    std::ostringstream out;
    auto text = [](const char* t) { return t ? "\"" + std::string(t) + "\"" : std::string("null"); };
    // The names of what the composition made, with its own name as N.
    auto own = [&c](const std::string& made) {
        return made.rfind(c.name, 0) == 0 ? "N" + made.substr(c.name.size()) : made;
    };
    out << "counts " << c.blobSize << ' ' << c.frameCount << ' ' << c.markCount << ' ' << c.soundCellCount << ' '
        << c.columnCount << ' ' << c.elementCellCount << ' ' << c.elementCount << '\n';
    out << "blob " << std::string(c.blob.begin(), c.blob.end()) << '\n';
    for (const ComposeFrame& f : c.frames)
        out << "frame " << f.textOffset << ' ' << text(f.GetText()) << ' ' << f.time << ' ' << f.markIndex << ' '
            << (f.compose == &c) << '\n';
    for (const ComposeMark& m : c.marks)
        out << "mark " << text(m.GetText()) << ' ' << m.firstSoundCell << ' ' << m.frame << ' ' << (m.compose == &c)
            << '\n';
    for (const SoundCollumnCell& s : c.soundCells)
        out << "sound " << s.command << ' ' << s.loops << ' ' << s.volume << ' ' << s.fromMs << ' ' << s.toMs << ' '
            << s.fadeKind << ' ' << s.fadeDelay << ' ' << s.fadeMs << ' ' << s.fadeVolume << ' ' << s.fadeStop << '\n';
    for (const SoundCollumn& s : c.soundColumns)
        out << "column " << text(c.GetString(s.fileOffset)) << ' ' << s.streaming << ' ' << s.firstCell << ' '
            << (s.GetSoundTemplate() != nullptr) << ' ' << (s.compose == &c) << '\n';
    for (const ComposeElementCell& e : c.elementCells)
        out << "cell " << e.frame << ' ' << e.x << ' ' << e.y << ' ' << e.scaleX << ' ' << e.scaleY << ' '
            << e.rotation << ' ' << e.pivotX << ' ' << e.pivotY << ' ' << e.alpha << '\n';
    for (const ComposeElement& e : c.elements)
        out << "element " << text(c.GetString(e.fileOffset)) << ' ' << text(c.GetString(e.layerOffset)) << ' '
            << e.kind << ' ' << own(e.templateName) << ' ' << own(e.nestedName) << ' ' << e.firstFrame << ' ' << e.endFrame
            << ' ' << e.id << ' ' << e.shown << ' ' << e.firstCell << ' ' << (e.compose == &c) << '\n';
    return out.str();
}

// Three frames; an element of each kind (two on one image file); two columns
// on one sound file; marks on frames 1 and 2. Cells use only the fields each
// line form of the text file carries, and whole numbers where it writes them.
CmpFile Composition() {
    CmpFile file;
    file.frames = {{100, "x = 1"}, {250, ""}, {40, "y = 2"}};
    CmpElement whole{"figure.at", "", kCmpKindFromNames, 3};
    whole.cells = {{0, 10, 20, 1.5f, 0.25f, 30.5f, 4, 5, 255}, {1, -3, 7, 1, 1, 0, 0, 0, 128}, {-1}};
    CmpElement layer{"figure.at", "arm", kCmpKindFromNames, 4};
    layer.cells = {{2, 1, 2, 2, 2, -90, 1, 1, 64}, {-1}, {0}};
    CmpElement nested{"inner.cmp", "", kCmpKindFromNames, 5};
    nested.cells = {{1, 100, 200, 0.5f, 0.5f, 45, 8, 8, 200}, {0}, {1}};
    file.elements = {whole, layer, nested};
    CmpSoundCell start{1, 2, 0.75f, 10, 900, 1, 50, 300, 0.125f, true};
    CmpSoundCell fade{3, 0, 0, 0, 0, -1, 0, 200, 0.5f, false};
    CmpSoundCell stop{2};
    file.columns = {{"tone.wav", false, {start, fade, stop}}, {"tone.wav", true, {CmpSoundCell{}, start, stop}}};
    file.marks = {{"start", 1, {start, stop}}, {"end", 2, {fade, CmpSoundCell{}}}};
    return file;
}

TEST_F(ComposeTest, EachFormLoadsTheSameModel) {
    const CmpFile file = Composition();
    const std::string binary = WriteBinaryCmp(file);
    Data("text.cmp", WriteTextCmp(file));
    Data("crlf.cmp", WriteTextCmp(file, "\r\n"));
    Data("binary.cmp", binary);
    Data("packed.cmp", GzipBytes(binary));
    ASSERT_NE(GzipBytes(binary), binary);

    std::unique_ptr<CCompose> text = Load("T", "text.cmp");
    const std::string model = Describe(*text);
    for (const char* other : {"crlf.cmp", "binary.cmp", "packed.cmp"}) {
        std::unique_ptr<CCompose> c = Load(std::string("C") + other, other);
        EXPECT_EQ(Describe(*c), model) << other;
    }
    EXPECT_EQ(engine.ConsoleLog(), "") << "nothing is reported";

    // What the records say, checked once on the text form.
    ASSERT_EQ(text->elements.size(), 3u);
    EXPECT_EQ(text->fileName, "text.cmp");
    EXPECT_STREQ(text->GetFrame(0)->GetText(), "x = 1");
    EXPECT_EQ(text->GetFrame(1)->GetMark(), text->GetMark(0));
    const ComposeElement& whole = text->elements[0];
    EXPECT_EQ(whole.kind, kElementAnimationFile);
    EXPECT_EQ(whole.firstFrame, 0);
    EXPECT_EQ(whole.endFrame, 10);
    const ComposeElement& layer = text->elements[1];
    EXPECT_EQ(layer.kind, kElementLayer);
    EXPECT_EQ(layer.firstFrame, 5);
    EXPECT_EQ(layer.endFrame, 8);
    EXPECT_EQ(text->elements[2].kind, kElementNestedCompose);
    EXPECT_EQ(layer.GetCell(0)->frame, 2);
    EXPECT_EQ(text->GetSoundColumn(1)->GetCell(1)->fadeStop, true);
    EXPECT_EQ(text->GetMark(1)->GetSoundCell(0)->command, 3);
}

TEST_F(ComposeTest, LoadingMakesSharedTemplatesNestedCompositionsAndColumnTemplates) {
    const CmpFile file = Composition();
    Data("text.cmp", WriteTextCmp(file));
    Data("binary.cmp", GzipBytes(WriteBinaryCmp(file)));
    std::unique_ptr<CCompose> text = Load("T", "text.cmp");
    std::unique_ptr<CCompose> binary = Load("B", "binary.cmp");

    for (CCompose* c : {text.get(), binary.get()}) {
        const std::string& n = c->name;
        for (const char* id : {"#3", "#4"}) {
            AniTemplate* t = Game().FindAniTemplate(n + id);
            ASSERT_NE(t, nullptr) << n << id;
            EXPECT_EQ(t->ownerComposeName, n);
        }
        EXPECT_EQ(c->elements[0].aniTemplate, Game().FindAniTemplate(n + "#3"));
        EXPECT_EQ(c->elements[0].templateName, n + "#3");
        CCompose* inner = c->elements[2].GetNestedCompose();
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->name, n + "#5");
        EXPECT_EQ(inner->GetFrameCount(), 2);
        EXPECT_TRUE(inner->nested);
        EXPECT_FALSE(inner->playing);
        EXPECT_EQ(inner->layerBase, 5);
    }
    // Every template of one image file shares its container; every column
    // template of one sound file its sound container.
    EXPECT_EQ(Game().aniTemplates.size(), 4u);
    EXPECT_EQ(Game().imageContainers.size(), 1u);
    EXPECT_EQ(Game().soundContainers.size(), 1u);
    // Only the nested compositions are registered by loading: their parents are the caller's to enter.
    ASSERT_EQ(Game().composes.size(), 2u);
    EXPECT_EQ(Game().composes[0]->name, "T#5");

    // The two forms name and weigh their column templates differently.
    EXPECT_EQ(text->soundColumns[1].GetSoundTemplate(), FindSoundTemplate("T#sound_1"));
    EXPECT_EQ(binary->soundColumns[1].GetSoundTemplate(), FindSoundTemplate("B_sound_1"));
    EXPECT_EQ(FindSoundTemplate("T#sound_0")->volume, 100.0f);
    EXPECT_EQ(FindSoundTemplate("B_sound_0")->volume, 1.0f);

    text.reset();
    binary.reset();
    ExpectNothingLeft();
}

TEST_F(ComposeTest, TextFieldRules) {
    // Written by hand, line by line, so that each rule shows in the file.
    const std::string lines[] = {
        "CMP any text after the tag",
        "4;",
        "250",               // no ';': -100
        "a = 1; b = 2;",     // the first statement only
        "250;",
        "",                  // no script
        "30;",
        ";",
        " -7;",
        "s = 's';",
        "2;",
        "x.vt;;",            // a .vt file without a layer: the whole file
        "1;",
        "0;10.5;-4;1.5;2;90;3;4;128;",  // image 0 hides; x cut to 10
        "-1;;;;;;;;;",                  // -1 hides too; missing fields read -100
        "1;0;0;1;1;0;0;0;255",          // image 1 is frame 0; the alpha has no ';'
        "7;1;2;3",                      // the fourth field has no ';': the rest reads as missing
        "A.CMP;layer;",      // ".cmp" is found case by case: not nested
        "2;",
        "1;;;;;;;;;", "1;;;;;;;;;", "1;;;;;;;;;", "1;;;;;;;;;",
        "1;",                // the column count, ';' allowed
        "",                  // a missing streaming field streams
        "tone.wav;",
        "9;",                // neither start nor fade: the command alone
        "1;3;0.5;1;2;3;4;5;0.25;7;",
        "3;-1;10;20;0.75;0;",
        "2;",
        "3",                 // the mark count, without ';'
        "zero;0;",           // on frame 0: not attached
        "0;",
        "two;2;",
        "3;1;2;3;4;1;",
        "far;99;",           // beyond the last frame: not attached either
        "0;",
    };
    std::string file;
    for (const std::string& line : lines) file += line + "\n";
    Data("rules.cmp", file);
    std::unique_ptr<CCompose> c = Load("R", "rules.cmp");

    ASSERT_EQ(c->GetFrameCount(), 4);
    EXPECT_EQ(c->frames[0].time, -100);
    EXPECT_STREQ(c->frames[0].GetText(), "a = 1");
    EXPECT_EQ(c->frames[1].time, 250);
    EXPECT_STREQ(c->frames[1].GetText(), "");
    EXPECT_STREQ(c->frames[2].GetText(), "");
    EXPECT_EQ(c->frames[3].time, -7);
    EXPECT_STREQ(c->frames[3].GetText(), "s = 's'");

    ASSERT_EQ(c->elements.size(), 2u);
    EXPECT_EQ(c->elements[0].kind, kElementAnimationFile);
    EXPECT_EQ(c->elements[1].kind, kElementAnimationFile);
    struct Cell {
        int32_t frame;
        float x, y, scaleX, scaleY, rotation, pivotX, pivotY;
        int32_t alpha;
    };
    const Cell cells[] = {
        {-1, 10, -4, 1.5f, 2, 90, 3, 4, 128},
        {-1, -100, -100, -100, -100, -100, -100, -100, -100},
        {0, 0, 0, 1, 1, 0, 0, 0, -100},
        {6, 1, 2, -100, -100, -100, -100, -100, -100},
    };
    for (int32_t f = 0; f < 4; ++f) {
        const ComposeElementCell* got = c->elements[0].GetCell(f);
        const Cell& want = cells[f];
        EXPECT_EQ(got->frame, want.frame) << f;
        EXPECT_EQ(got->x, want.x) << f;
        EXPECT_EQ(got->y, want.y) << f;
        EXPECT_EQ(got->scaleX, want.scaleX) << f;
        EXPECT_EQ(got->scaleY, want.scaleY) << f;
        EXPECT_EQ(got->rotation, want.rotation) << f;
        EXPECT_EQ(got->pivotX, want.pivotX) << f;
        EXPECT_EQ(got->pivotY, want.pivotY) << f;
        EXPECT_EQ(got->alpha, want.alpha) << f;
    }
    EXPECT_EQ(c->elements[1].id, 2);
    EXPECT_EQ(c->elements[1].firstCell, 4);

    ASSERT_EQ(c->GetSoundColumnCount(), 1);
    EXPECT_TRUE(c->soundColumns[0].streaming);
    const SoundCollumnCell* other = c->soundColumns[0].GetCell(0);
    EXPECT_EQ(other->command, 9);
    EXPECT_EQ(other->loops, 0);
    const SoundCollumnCell* start = c->soundColumns[0].GetCell(1);
    EXPECT_EQ(start->command, 1);
    EXPECT_EQ(start->loops, 3);
    EXPECT_EQ(start->volume, 0.5f);
    EXPECT_EQ(start->fromMs, 1);
    EXPECT_EQ(start->toMs, 2);
    EXPECT_EQ(start->fadeKind, 3);
    EXPECT_EQ(start->fadeDelay, 4);
    EXPECT_EQ(start->fadeMs, 5);
    EXPECT_EQ(start->fadeVolume, 0.25f);
    EXPECT_TRUE(start->fadeStop);
    const SoundCollumnCell* fade = c->soundColumns[0].GetCell(2);
    EXPECT_EQ(fade->command, 3);
    EXPECT_EQ(fade->fadeKind, -1);
    EXPECT_EQ(fade->fadeMs, 20);
    EXPECT_EQ(fade->fadeVolume, 0.75f);
    EXPECT_FALSE(fade->fadeStop);

    ASSERT_EQ(c->marks.size(), 3u);
    EXPECT_STREQ(c->marks[0].GetText(), "zero");
    EXPECT_EQ(c->marks[0].frame, 0);
    EXPECT_EQ(c->frames[0].markIndex, -1);
    EXPECT_EQ(c->frames[2].markIndex, 1);
    EXPECT_EQ(c->marks[2].frame, 99);
    // The marks' cells follow the columns' four: the first mark's at 4.
    EXPECT_EQ(c->marks[0].firstSoundCell, 4);
    EXPECT_EQ(c->marks[1].GetSoundCell(0)->fadeStop, true);
    EXPECT_EQ(c->soundCells.size(), 7u);
}

TEST_F(ComposeTest, ALineTooLongEndsTheReading) {
    // A frame script of 1200 characters: that line and every one after it read
    // as empty, so the element count reads as -100.
    CmpFile file = EmptyTimeline();
    file.frames[0].script = std::string(1200, 'x');
    Data("long.cmp", WriteTextCmp(file));
    EXPECT_EQ(LoadCompose("L", "long.cmp"), nullptr);
    EXPECT_TRUE(Reported("Cmp long.cmp is damaged: a negative count\n")) << engine.ConsoleLog();
}

TEST_F(ComposeTest, NamesAreFoundAsTheDataFilesSpellThem) {
    engine.WriteFile("data/sub/figure.at", FigureAt());
    engine.WriteFile("data/sub/tone.wav", ToneWav());
    engine.WriteFile("data/sub/inner.cmp", WriteTextCmp(EmptyTimeline()));
    CmpFile file = EmptyTimeline();
    file.elements = {{"SUB\\FIGURE.at", "arm", kCmpKindFromNames, 1}, {"Sub\\INNER.cmp", "", kCmpKindFromNames, 2}};
    file.columns = {{"sub\\TONE.Wav"}};
    Data("names.cmp", WriteTextCmp(file, "\r\n"));

    std::unique_ptr<CCompose> c = Load("N", "NAMES.CMP");
    EXPECT_EQ(engine.ConsoleLog(), "");
    EXPECT_EQ(c->elements[0].kind, kElementLayer);
    EXPECT_EQ(c->elements[0].firstFrame, 5);
    ASSERT_NE(c->elements[1].GetNestedCompose(), nullptr);
    EXPECT_EQ(c->elements[1].GetNestedCompose()->GetFrameCount(), 2);
    EXPECT_NE(c->soundColumns[0].GetSoundTemplate(), nullptr);
}

TEST_F(ComposeTest, AFileFoundNowhereLeavesTheCompositionEmpty) {
    std::unique_ptr<CCompose> c = Load("M", "missing.cmp");
    EXPECT_TRUE(Reported("errno 2 Can't load cmp ../data/missing.cmp\n")) << engine.ConsoleLog();
    EXPECT_EQ(c->GetFrameCount(), 0);
    EXPECT_TRUE(c->fileName.empty());
}

TEST_F(ComposeTest, AMissingLayerIsReportedAndGivesNoImages) {
    CmpFile file = EmptyTimeline();
    file.elements = {{"figure.at", "leg", kCmpKindFromNames, 1}};
    Data("text.cmp", WriteTextCmp(file));
    Data("binary.cmp", WriteBinaryCmp(file));

    std::unique_ptr<CCompose> text = Load("T", "text.cmp");
    EXPECT_TRUE(Reported("Layer <leg> in file <../data/figure.at> not found ")) << engine.ConsoleLog();
    EXPECT_TRUE(Reported("Layer leg in at figure.at does not exist\n")) << engine.ConsoleLog();
    Game().console->Clear();
    std::unique_ptr<CCompose> binary = Load("B", "binary.cmp");
    EXPECT_TRUE(Reported("Layer <leg> in file")) << engine.ConsoleLog();
    EXPECT_FALSE(Reported("does not exist"));
    for (CCompose* c : {text.get(), binary.get()}) {
        EXPECT_EQ(c->elements[0].firstFrame, 0);
        EXPECT_EQ(c->elements[0].endFrame, 0);
        EXPECT_NE(c->elements[0].GetAniTemplate(), nullptr) << "the template itself is kept";
    }
}

TEST_F(ComposeTest, AnElementWhoseTemplateIsNotMadeOwnsNoTemplate) {
    // A template of the element's name made before, and an element whose file is missing:
    // neither element may take the other template for its own.
    AniTemplateDefaults defaults;
    auto* scripts = new AniTemplate("T#1", "figure.at", defaults);
    ASSERT_TRUE(scripts->registered);
    CmpFile file = EmptyTimeline();
    file.elements = {{"figure.at", "", kCmpKindFromNames, 1}, {"nowhere.at", "", kCmpKindFromNames, 2}};
    Data("text.cmp", WriteTextCmp(file));

    std::unique_ptr<CCompose> c = Load("T", "text.cmp");
    EXPECT_TRUE(Reported("Ani template with name T#1 already exist!\n")) << engine.ConsoleLog();
    EXPECT_TRUE(Reported("Can't load ani template nowhere.at")) << engine.ConsoleLog();
    for (const ComposeElement& e : c->elements) {
        EXPECT_EQ(e.GetAniTemplate(), nullptr);
        EXPECT_TRUE(e.templateName.empty());
    }
    EXPECT_EQ(Game().FindAniTemplate("T#2"), nullptr);
    c.reset();
    EXPECT_EQ(Game().FindAniTemplate("T#1"), scripts);
}

}  // namespace
}  // namespace compose_test
