// The system script functions: console output, search directories, file lists,
// timers, random numbers and calls into dynamic libraries.
#include "core/console.h"
#include "core/game.h"
#include "core/utility_script.h"
#include "support/engine_fixture.h"
#include "support/provoked_collector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using testing_support::EngineFixture;
using testing_support::ProvokedCollectorLua;

namespace {

// The first script runs before the console exists, so its __tostring must never be called: the
// error it raises would end the script before the assignment to after.
TEST(SystemScripts, PrintJoinsValuesAndNeedsTheConsole) {
    EngineFixture engine;
    // Without a console nothing happens: not even the conversion of the values.
    ASSERT_TRUE(engine.Start(R"(
        print('before the console', setmetatable({}, {__tostring = function() error("converted") end}))
        after = 1
    )"));
    EXPECT_EQ(engine.Number("after"), 1);
    engine.CreateConsole();
    engine.Lua(R"(
        print(1, nil, true)
        print()
        local weird = setmetatable({}, {__tostring = function() return {} end})
        print("a", weird, 2.5)
    )");
    // Values are joined by tabs and each call ends in a newline, so a bare print() gives an empty
    // line. The value whose __tostring returns a table adds no text but keeps its place, which
    // leaves two tabs between a and 2.5.
    EXPECT_EQ(engine.ConsoleLog(), "1\tnil\ttrue\n\na\t\t2.5\n");
    engine.Lua("cls()");
    EXPECT_EQ(engine.ConsoleLog(), "");
}

TEST(SystemScripts, ConsoleFlagsUseTheLastArgument) {
    EngineFixture engine;
    ASSERT_TRUE(engine.Start("r = activateConsole(0, 1)"));
    CGame& game = engine.Game();
    // The 0 is what the call returns, not the flag it set: the last argument, 1, has switched the
    // console on.
    EXPECT_EQ(engine.Number("r"), 0);
    EXPECT_TRUE(game.consoleEnabled);
    engine.Lua("showConsole(1, 0)");
    EXPECT_FALSE(game.consoleVisible);
    // A boolean works as a flag just as a number does.
    engine.Lua("showConsole(true)");
    EXPECT_TRUE(game.consoleVisible);
    engine.Lua("activateConsole(false)");  // disabling also hides it
    EXPECT_FALSE(game.consoleEnabled);
    EXPECT_FALSE(game.consoleVisible);
    engine.Lua("globalButtonsLock() locked = 1");
    EXPECT_TRUE(game.buttonsLocked);
    engine.Lua("globalButtonsUnlock()");
    EXPECT_FALSE(game.buttonsLocked);
    // select('#', ...) counts returned values, so "00" means that both functions return nothing at
    // all, which a test for nil could not tell from a returned nil.
    engine.Lua("n = select('#', selectNext(1, 2)) .. select('#', selectDown())");
    EXPECT_EQ(engine.String("n"), "00");
}

TEST(SystemScripts, MemoryReportLines) {
    EngineFixture engine;
    // Without a console the report must merely not fail. The log checked below comes from the
    // second call.
    ASSERT_TRUE(engine.Start("memrep()"));
    engine.CreateConsole();
    engine.Lua("memrep()");
    const std::string log = engine.ConsoleLog();
    // rfind with position 0 can match only at the very start, so this tests the beginning of the
    // log.
    EXPECT_EQ(log.rfind("Total process Memory : ", 0), 0u) << log;
    EXPECT_NE(log.find("\nLua memory : "), std::string::npos);
    EXPECT_NE(log.find("\nLoaded Textures memory : 0\nLoaded Sounds memory : 0"), std::string::npos);
    // Unlike print, the report does not end its last line.
    EXPECT_NE(log.back(), '\n');
}

TEST(SystemScripts, SearchDirectoriesAreNormalisedOnce) {
    EngineFixture engine;
    ASSERT_TRUE(engine.Start(R"(
        addPath("Data") addPath("data/") addPath("Sounds\\Fx") addPath("") addPath("x", "Other")
        killPath("SOUNDS\\FX")
        killPath("missing")
    )"));
    // "Data" is stored as data/, so the second addPath finds it already there. Sounds\Fx is added
    // and then removed by a name in another case, the empty name adds nothing, and of two
    // arguments the last counts, giving other/. Killing an unlisted name changes nothing.
    EXPECT_EQ(engine.Game().searchPaths, (std::vector<std::string>{"data/", "other/"}));
    // Set by hand so that the reset shows: clearPath empties this remembered directory and leaves
    // the search list alone.
    engine.Game().lastFoundDir = "data/";
    engine.Lua("r = clearPath()");
    EXPECT_EQ(engine.Game().lastFoundDir, "");
    EXPECT_EQ(engine.Game().searchPaths.size(), 2u);
    EXPECT_EQ(engine.Number("r"), 0);
}

TEST(SystemScripts, FileListsByNameAndByTime) {
    EngineFixture engine;
    ASSERT_TRUE(engine.Start("x = 1"));
    for (const char* name : {"a.sav", "c.sav", "b.sav", "it's.sav", "other.txt"}) engine.WriteFile(std::string("saves/") + name, "x");
    // Modification times: b newest, then a, then c, then it's.
    const auto base = std::filesystem::file_time_type::clock::now();
    const std::string dir = engine.GameDir() + "/saves/";
    // The times are set explicitly, an hour apart, because files written in quick succession could
    // carry equal times and leave the order by time open.
    std::filesystem::last_write_time(dir + "it's.sav", base - std::chrono::hours(4));
    std::filesystem::last_write_time(dir + "c.sav", base - std::chrono::hours(3));
    std::filesystem::last_write_time(dir + "a.sav", base - std::chrono::hours(2));
    std::filesystem::last_write_time(dir + "b.sav", base - std::chrono::hours(1));

    // Flag 1 sorts by name in descending order: it's, c, b, a. The mask matches in any case,
    // other.txt is left out, and the quote in a name is escaped.
    EXPECT_EQ(FileListSource("../saves", "*.SAV", 1),
              "FilesNum = 4 FilesList = {} FilesList[0] = 'it\\'s.sav' FilesList[1] = 'c.sav' "
              "FilesList[2] = 'b.sav' FilesList[3] = 'a.sav' ");
    // Flag 0 sorts by time, newest first.
    EXPECT_EQ(FileListSource("../saves", "*.sav", 0),
              "FilesNum = 4 FilesList = {} FilesList[0] = 'b.sav' FilesList[1] = 'a.sav' "
              "FilesList[2] = 'c.sav' FilesList[3] = 'it\\'s.sav' ");
    EXPECT_EQ(FileListSource("../saves", "*.png", 1), "FilesNum = 0 FilesList = {} ");
    // A directory that does not exist gives the same empty list, but without the trailing space
    // that an existing one without matches has.
    EXPECT_EQ(FileListSource("../nowhere", "*", 1), "FilesNum = 0 FilesList = {}");

    // The script runs the text to get its globals; the working directory stays.
    const std::string cwd = std::filesystem::current_path().string();
    // loadstring returns nil and a message when the text does not compile, and assert turns that
    // into an error instead of a call on nil.
    engine.Lua("assert(loadstring(getFileListInDir('../saves', '*.sav', 1)))() first = FilesList[0]");
    EXPECT_EQ(engine.Number("FilesNum"), 4);
    EXPECT_EQ(engine.String("first"), "it's.sav");
    EXPECT_EQ(std::filesystem::current_path().string(), cwd);
}

// Whatever a file is called, the list is text the script can run: every name
// comes back exactly, and no name can add code of its own.
TEST(SystemScripts, FileListNamesComeBackExactly) {
    EngineFixture engine;
    ASSERT_TRUE(engine.Start("x = 1"));
    // Each name strains the quoting differently: a lone backslash, a raw newline, a control
    // character, a quote followed by code, a backslash right before a quote, and the brackets that
    // end a long Lua string. Had the fourth name closed its string, os.exit would end the test
    // process.
    const std::vector<std::string> names = {"back\\slash.sav", "line\nbreak.sav", "bell\a.sav",
                                            "x' .. os.exit(3) .. '.sav", "q\\'.sav", "]].sav"};
    for (const std::string& name : names) engine.WriteFile("odd/" + name, "x");
    engine.Lua("assert(loadstring(getFileListInDir('../odd', '*.sav', 1)))() "
               "got = {} for i = 0, FilesNum - 1 do got[#got + 1] = FilesList[i] end "
               "table.sort(got) joined = table.concat(got, '|')");
    // Both sides are sorted before they are joined, so the check does not depend on the order of
    // the list.
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    std::string joined;
    for (const std::string& name : sorted) joined += (joined.empty() ? "" : "|") + name;
    EXPECT_EQ(engine.Number("FilesNum"), static_cast<double>(names.size()));
    EXPECT_EQ(engine.String("joined"), joined);
}

TEST(SystemScripts, TimersCountFromSetTimer) {
    EngineFixture engine(5000);
    ASSERT_TRUE(engine.Start("setTimer(3)"));
    engine.Clock().Advance(250);
    // Timer 3 was set at 5000 and is read at 5250, hence 250. Numbers 0 and 100 are outside the
    // valid range and give -1.
    engine.Lua("t3 = getTimer(3) t0 = getTimer(0) t100 = getTimer(100) unset = getTimer(2) past = getTimer(50)");
    EXPECT_EQ(engine.Number("t3"), 250);
    EXPECT_EQ(engine.Number("t0"), -1);
    EXPECT_EQ(engine.Number("t100"), -1);
    EXPECT_EQ(engine.Number("unset"), 5250);  // a timer never set counts from 0
    EXPECT_EQ(engine.Number("past"), 5250);
    // Setting timer 3 made three slots, and reading timer 50 added none.
    EXPECT_EQ(engine.Game().scriptTimers.size(), 3u);
}

TEST(SystemScripts, RandomStaysInItsBounds) {
    EngineFixture engine;
    // lo and hi start beyond the range, so the first draw replaces both. With 2000 draws from six
    // values, missing either end is practically impossible.
    ASSERT_TRUE(engine.Start(R"(
        lo, hi, low = 100, -100, random(9, 3)
        for i = 1, 2000 do
            local v = random(1, 6)
            if v < lo then lo = v end
            if v > hi then hi = v end
        end
    )"));
    // Equality proves two things: no draw fell below 1, and 1 itself can be drawn. The check of hi
    // does the same for 6.
    EXPECT_EQ(engine.Number("lo"), 1);
    EXPECT_EQ(engine.Number("hi"), 6);
    // With the bounds the wrong way round the first one comes back.
    EXPECT_EQ(engine.Number("low"), 9);
}

TEST(SystemScripts, DynamicLibraryCalls) {
    EngineFixture engine;
    const std::string lib = SCRIPT_DLL_PATH;
    // Replaces the three characters of .so by .DLL, a name for which no file exists; loading must
    // still find the library.
    const std::string libDll = lib.substr(0, lib.size() - 3) + ".DLL";
    ASSERT_TRUE(engine.Start("h = loadDll('" + lib + "') h2 = loadDll('" + libDll + "') bad = loadDll('nothing.dll')"));
    EXPECT_GT(engine.Number("h"), 0);
    EXPECT_GT(engine.Number("h2"), 0);
    EXPECT_EQ(engine.Number("bad"), 0);
    // The first letter of the signature is the result type and the others are the arguments: "is"
    // takes a text and returns an integer. "iixi" with 5 and 7 therefore passes 5, 0, 7.
    engine.Lua(R"(
        answer = callDllFunction(h, 1, "Answer", "i")
        sum = callDllFunction(h, 0, "Add3", "iiii", 1, 2, 3)
        skipped = callDllFunction(h, 1, "Add3", "iixi", 5, 7)
        neg = callDllFunction(h, 1, "Negate", "ii", 2.9)
        greeting = callDllFunction(h, 1, "Greeting", "s")
        notext = callDllFunction(h, 1, "NoText", "s")
        length = callDllFunction(h, 1, "Length", "is", "four")
        nullarg = callDllFunction(h, 1, "Length", "is")
        sum16 = callDllFunction(h, 1, "Sum16", "iiiiiiiiiiiiiiiii", 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16)
        toomany = callDllFunction(h, 1, "Sum16", "iiiiiiiiiiiiiiiiii")
        missing = callDllFunction(h, 1, "Nothing", "i")
        unknown = callDllFunction(12345, 1, "Answer", "i")
        noresult = callDllFunction(h, 1, "Answer", "v", 77)
        closed = closeDll(h2) again = closeDll(h2)
    )");
    EXPECT_EQ(engine.Number("answer"), 42);
    EXPECT_EQ(engine.Number("sum"), 6);
    EXPECT_EQ(engine.Number("skipped"), 12);  // "x" passes a zero and takes no argument
    // 2.9 is cut to 2 before the call, not rounded to 3.
    EXPECT_EQ(engine.Number("neg"), -2);
    EXPECT_EQ(engine.String("greeting"), "hello");
    EXPECT_TRUE(engine.IsNil("notext"));
    EXPECT_EQ(engine.Number("length"), 4);
    // The missing text does not stop the call: -1 is the library's answer, while a call that
    // cannot be made gives 0.
    EXPECT_EQ(engine.Number("nullarg"), -1);
    // Sixteen arguments are the most shown to work: 1 to 16 add up to 136. One more letter in the
    // signature makes the call give 0.
    EXPECT_EQ(engine.Number("sum16"), 136);
    EXPECT_EQ(engine.Number("toomany"), 0);
    EXPECT_EQ(engine.Number("missing"), 0);
    EXPECT_EQ(engine.Number("unknown"), 0);
    // With result type v the function's 42 is not returned; the 77 passed in comes back.
    EXPECT_EQ(engine.Number("noresult"), 77);
    EXPECT_EQ(engine.Number("closed"), 1);
    EXPECT_EQ(engine.Number("again"), 0);
}

// Library names are found like every other file: back-slashes and any case.
TEST(SystemScripts, DynamicLibraryNamesGoThroughTheResolver) {
    EngineFixture engine;
    const std::string copy = engine.GameDir() + "/bin/Plugins/Script_Dll.so";
    std::filesystem::create_directories(engine.GameDir() + "/bin/Plugins");
    // The copy must be in place before Start, whose script already loads it.
    std::filesystem::copy_file(SCRIPT_DLL_PATH, copy);
    ASSERT_TRUE(engine.Start(R"(
        h = loadDll("plugins\\SCRIPT_DLL.DLL")
        answer = callDllFunction(h, 1, "Answer", "i")
    )"));
    EXPECT_GT(engine.Number("h"), 0);
    EXPECT_EQ(engine.Number("answer"), 42);
}

// A text argument that is a number is converted, which may collect; a finalizer
// that closes the library then must not leave the call a dangling function.
TEST(SystemScripts, DynamicLibraryClosedWhileTheArgumentsAreConverted) {
    EngineFixture engine;
    // armed stays false until just before the call, so an earlier collection cannot close the
    // library too soon, and the finalizer clears it to close only once. Passing the number 12345
    // as text is what forces the conversion.
    ASSERT_TRUE(engine.Start(ProvokedCollectorLua() + "h = loadDll('" + SCRIPT_DLL_PATH + R"(')
        function caller()
            provokeCollector(function() if armed then armed = false closed = closeDll(h) end end)
            armed = true
            length = callDllFunction(h, 1, "Length", "is", 12345)
        end
        playScn("caller", false, 1)
    )"));
    engine.RunFrames(1);
    // Shows that the finalizer really ran. Had Length still been called, the five digits would
    // have given 5.
    EXPECT_EQ(engine.Number("closed"), 1);
    EXPECT_EQ(engine.Number("length"), 0);  // the function is gone with its library
}

}  // namespace
