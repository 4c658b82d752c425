// Finalizers that kill while a script function runs. A script that restarts
// the collector (any collectgarbage step or full collection does) lets every
// allocation run finalizers, and reading a name given as a number allocates
// its text. Each script function is called with numeric names while a
// finalizer kills, at its first, second, ... sixth collection, either the
// instances (animations, samples, the playing composition, a scenario) or
// everything the call could name. A function must then find nothing or act on
// what still lives; the only fatal reports are those of a missing template.
#include "integration/lifecycle_fixture.h"
#include "support/provoked_collector.h"
#include "support/wave_graph_writer.h"

#include <set>

namespace lifecycle_test {
namespace {

// Every script function the scripts call with objects alive, numbers for names:
// template 7, animation 8, composition 9, sound template 10, sample 11,
// scenario 12, sheet 13, controller 14. `first` is the call to start with.
const char* kSweep = R"(
        setGroupLayer('7', 1)
        function victim() pause(100000) end
        function setup()
            createAni(7, 'fig.at', 1, 4, 1)
            playAni(7, false, 0, true, 1, 4, 1, 0, 0, 0, 0, 0, 10, 9999999, 0, '', 'onH', 8)
            createCmp(9, 'box.cmp')
            playCmp(9, 0, 0, 0, 0, 9999999, 9999999, 9999999, 0, false)
            createSnd(10, 'tone.wav')
            playSnd(10, false, 0, 9999999, 0, 0, 11)
            createXSheet(13, 'two.xs')
            createAniController(14, 'keys.ctl')
            playScn('victim', false, 0, 12)
            createWalker() loadWalkArea('a', '../data/area.wlk') findPath(100, 200, 300, 200)
            loadWaveGraph('../data/graph.txt') WaveFindPath(1, 3)
        end
        function killAll()
            killAni('') killAniTemplate('') killCmp(9) killSnd('') killSndTemplate('') killXSheet(13)
            killAniController(14) killWalker() unloadWaveGraph() killScnOne(12, true) killCmp(15) killXSheet(17) killSndTemplate(16)
        end
        function killInstances() killAni('') killSnd('') stopCmp(9) killScnOne(12, true) end
        calls = {
            function() killAniTemplate(7) end, function() killAni(7) end, function() killAniOne(8) end,
            function() setAniHandler(8, 99) end, function() setAniFrames(8, 1, 2) end,
            function() getAniTemplateFrames(7) end, function() setAniTrans(8, 100) end,
            function() setAniScale(8, 0, 2, 2, 1, 1) end, function() getAniScale(8) end, function() getAniWH(8) end,
            function() setAniRotation(8, 10) end, function() getAniRotation(8) end,
            function() setXSheetLayMask(13, 101) end, function() GetAniXY(8) end, function() SetAniXY(8, 1, 2) end,
            function() GetAniHandlesXY(8) end, function() GetAniFrameOffset(8) end, function() GetAniFrame(8) end,
            function() SetAniFrame(8, 2) end, function() GetAniLayer(8) end, function() SetAniLayer(8, 3) end,
            function() GetAniCurFrameWH(8) end, function() GetAniMaxWH(8) end, function() isPointAniCollide(8, 1, 1) end,
            function() isAniAndAniCollide(8, 8) end, function() setAniVisible(8, 0) end, function() isAni(8) end,
            function() playAni(7, false, 0, true, 1, 4, 1, 0, 0, 0, 0, 0, 10, 9999999, 0, 13, 'onH', 8) end,
            function() playAniUnderControl(7, false, 0, true, 1, 2, 1, 14, 0, 0, 1, 'onH', 128) end,
            function() setCursor(7, 1, 1, 4, 0, 0, 13, 1) end, function() setCursorFrames(1, 1, 2, 0, 0) end,
            function() setCursorVisible(0) end, function() setGroupPause(7, true) setGroupPause(7, false) end,
            function() setGroupPause('#ALL', true) setGroupPause('#ALL', false) end,
            function() killGroupLayer(7) setGroupLayer(7, 1) end,
            function() createCmp(15, 'box.cmp') end, function() killCmp(9) end, function() stopCmp(9) end,
            function() playCmp(9, 0, 0, 0, 0, 9999999, 9999999, 9999999, 0, false, 0, 0, false, 0, 0, 0, 0, 1, 1, 0, 0, 0, 255, 'onH') end,
            function() maskCmp(9, 0) end, function() setCmpFrame(9, 1, 3, 2) end, function() setCmpFrameFPS(9, 1, 30) end,
            function() stopCmpOnMark(9, 'mid') end, function() GoToMarkCmp(9, 'mid') end, function() isCmpPlay(9) end,
            function() getCmpXY(9) end, function() setCmpXY(9, 1, 1) end, function() getCmpVolume(9) end,
            function() setCmpVolume(9, 0.5) end,
            function() killSndTemplate(10) end, function() playSnd(10, false, 2, 0.5, 0, 0, 11, 1, 0, 10, 0, 1) end,
            function() killSndOne(11) end, function() killSnd(10) end, function() isSound(11) end,
            function() fadeSnd(11, 1, 0, 100, 0, true) end, function() pauseSnd(11) resumeSnd(11) end,
            function() setSndVolumeByName(11, 0.5) end, function() setSoundVolume(0.5) setSoundTemplateVolume(0.5) end,
            function() createSnd(16, 'tone.wav', true) end,
            function() killXSheet(13) end, function() killAniController(14) end, function() createXSheet(17, 'two.xs') end,
            function() playScn('victim', false, 1, 18, 1, 'two', 2.5, true) end, function() killScn('victim', true) end,
            function() killScnOne(12, true) end, function() isScenario(12) end, function() showScns() end,
            function() memrep() end, function() print(1, 2) end, function() getFileListInDir('../data/') end,
            function() addPath('../data/') killPath('../data/') addPath('../data/') end,
            function() createWalker() end, function() killWalker() end, function() loadWalkArea('a', '../data/area.wlk') end,
            function() findPath(100, 200, 300, 200) end, function() optimizePath() end, function() getPathSize() end,
            function() getPathSegment(0) end, function() testPoint(100, 100) end,
            function() loadWaveGraph('../data/graph.txt') end, function() unloadWaveGraph() end,
            function() WaveFindPath(1, 3) end, function() WaveGetPathLenght() end, function() WaveGetPathPoint(0) end,
            function() GetScreenShot() end, function() GetSizedScreenShot(8, 8) end,
            function() fillWithColor(0, 0, 4, 4, 255) end, function() PrintRect(0, 0, 4, 4) end, function() GetPrinter() end,
            function() VirusInit(9, 9, 5, 3) VirusPlayerTurn(1) VirusEnemyTurn(0) end,
            function() mouseXY() keyHit(1) mouseHit(0) end, function() setTimer(1, 10) getTimer(1) end,
            function() random(1, 5) end, function() CallGC() end, function() globalButtonsLock() globalButtonsUnlock() end,
            function() cls() showConsole(1) showConsole(0) end,
        }
        function onH() end
        function sweep()
            for i, f in ipairs(calls) do
              if i >= first then
                current = i
                for n = 1, 12 do
                    setup()
                    pause(0)
                    local count = 0
                    local killer = n <= 6 and killInstances or killAll
                    provokeCollector(function() count = count + 1 if count == (n - 1) % 6 + 1 then killer() end end)
                    f()
                    collectgarbage('stop')
                    pause(0)
                    killAll()
                end
              end
              done = i
            end
        end
        playScn('sweep', false, 1)
)";

// What a call may report when the finalizer killed what it was to make
// something from, and the call that reported it.
bool MissingTemplateReport(const std::string& log) {
    for (const char* text : {"CantFind AniTemplate: 7", "Compose  9 not found", "SoundSample error: not sound template 10!"})
        if (log.find(text) != std::string::npos) return true;
    return false;
}

TEST(FinalizerKills, NoScriptFunctionReachesWhatAFinalizerKilledWhileItRan) {
    int first = 1;
    std::set<int> halts;
    for (int attempt = 0; attempt < 20; ++attempt) {
        platform::audio::ManualSink sink;
        EngineFixture engine;
        WriteGameData(engine);
        engine.WriteFile("data/graph.txt", WriteWaveGraph({{1, {2}}, {2, {3}}, {3, {}}}));
        ASSERT_TRUE(engine.Start(kStartLua + ProvokedCollectorLua() + "first = " + std::to_string(first) + "\n" + kSweep))
            << engine.ConsoleLog();
        engine.onFrame = [&sink](int) { sink.Render(441); };
        const int calls = static_cast<int>(engine.Call("#calls"));
        for (int frames = 0; frames < 3000 && !engine.Game().halted; frames += 10) {
            if (!engine.IsNil("done") && engine.Number("done") >= calls) break;
            engine.RunFrames(10);
        }
        if (!engine.Game().halted) {
            EXPECT_EQ(engine.Number("done"), calls);
            EXPECT_EQ(halts, (std::set<int>{28, 29, 30, 39, 51}));
            return;
        }
        // A halt ends the run: the sweep goes on in a new game at the next call.
        const int at = static_cast<int>(engine.Number("current"));
        EXPECT_TRUE(MissingTemplateReport(engine.ConsoleLog())) << "call " << at << ": " << engine.ConsoleLog();
        halts.insert(at);
        first = at + 1;
    }
    ADD_FAILURE() << "the sweep did not end";
}

}  // namespace
}  // namespace lifecycle_test
