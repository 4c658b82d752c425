// A script that makes and kills objects of every kind, frame after frame, for
// a few thousand frames of the manual clock: what the game holds stays
// bounded (registries, Lua memory and references, textures, sounds, files).
#include "integration/lifecycle_fixture.h"

#include "audio/audio_manager.h"

#include <dirent.h>
#include <lua.hpp>

namespace lifecycle_test {
namespace {

// Counts directory entries, so "." and ".." and the descriptor that opendir itself holds are
// included. That surplus is the same on every call, so only the difference between two results
// means anything. Where /proc/self/fd cannot be opened the result is 0.
long OpenFiles() {
    long count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir)) ++count;
        closedir(dir);
    }
    return count;
}

// One snapshot of what the game holds, taken twice and compared field by field. `grid` is the sum
// over all slots of all animation layers, so it shows a total but not which layer grew.
struct Holdings {
    size_t scenarios, templates, containers, soundTemplates, soundContainers, samples, composes, sheets, controllers,
        grid, playing;
    int luaKb, references;
    uint64_t textureBytes, soundBytes;
    long files;
};

// Not a pure reading: it runs a full Lua collection, finalizers included, and leaves the collector
// stopped.
Holdings Hold(CGame& game) {
    // The braces zero every field, which `grid` and `references` need because they are only added
    // to.
    Holdings h{};
    h.scenarios = game.scenarios.size();
    h.templates = game.aniTemplates.size();
    h.containers = game.imageContainers.size();
    h.soundTemplates = game.soundTemplates.size();
    h.soundContainers = game.soundContainers.size();
    h.samples = game.soundSamples.size();
    h.composes = game.composes.size();
    h.sheets = game.xSheets.size();
    h.controllers = game.aniControllers.size();
    for (const auto& layer : game.aniLayers)
        for (const auto& slots : layer) h.grid += slots.size();
    h.playing = Snd::AudioManager::Instance()->PlayingSounds().size();
    lua_State* L = game.luaState;
    // Garbage goes first, so that the count below covers what is still reachable. The stop has to
    // come second, since a full collection sets a stopped collector going again.
    lua_gc(L, LUA_GCCOLLECT, 0);
    lua_gc(L, LUA_GCSTOP, 0);
    h.luaKb = lua_gc(L, LUA_GCCOUNT, 0);
    lua_pushnil(L);
    // lua_next replaces the key with the next key and its value. Popping one leaves the key for
    // the next round, and the last call pops it, so the stack ends as it began. Slots released by
    // luaL_unref stay in the registry as numbers and count too: reuse keeps the total level, while
    // a reference never released raises it.
    while (lua_next(L, LUA_REGISTRYINDEX) != 0) {
        ++h.references;
        lua_pop(L, 1);
    }
    h.textureBytes = game.LoadedTextureBytes();
    h.soundBytes = game.LoadedSoundBytes();
    h.files = OpenFiles();
    return h;
}

TEST_F(LifecycleTest, ObjectsMadeAndKilledEveryOtherFrameLeaveNothingBehind) {
    StartGame(R"(
        turns = 0
        function churn()
            turns = turns + 1
            createAni('Fig', 'fig.at', 1, 4, 1)
            playAni('Fig', false, 0, true, 1, 4, 1, 0, 0, 0, 0, 0, 10, 9999999, 0, '', 'onFig', 'f')
            setCursor('Fig', 1, 1, 2, 0, 0)
            createSnd('s', 'tone.wav') playSnd('s', false, 0, 9999999, 0, 0, 'a')
            createSnd('m', 'tone.wav', true) playSnd('m', false, 0, 9999999, 0, 0, 'b')
            createCmp('Box', 'box.cmp') playCmp('Box', 0, 0, 0, 0, 9999999, 9999999, 9999999, 0, false)
            createXSheet('x', 'two.xs') createAniController('c', 'keys.ctl')
            playAni('Fig', false, 0, true, 1, 4, 1, 0, 0, 0, 0, 0, 10, 9999999, 0, 'x', '', 'sheeted')
            playAniUnderControl('Fig', false, 0, true, 1, 2, 1, 'c', 0, 0, 1, '', 128)
            createWalker() loadWalkArea('a', '../data/area.wlk') findPath(100, 200, 300, 200)
            VirusInit(9, 9, 5, 3) VirusPlayerTurn(1)
            playScn('child', false, 0, 'kid', 1, 'two', 2.5)
            print(turns) if turns % 50 == 0 then cls() end
            GetScreenShot()
            pause(0)
            killScnOne('kid', true) killAniTemplate('Fig') killSnd('') killSndTemplate('')
            killCmp('Box') killXSheet('x') killAniController('c') killWalker()
        end
        function child() local t = {} for i = 1, 10 do t[i] = {} end pause(0) end
        function onFig() end
        playScn('churn', false, 0)
    )");
    // The first 200 frames let whatever is filled once and kept settle before the first snapshot.
    // With a turn of two frames, frame 200 and frame 2200 fall at the same point of a turn, so the
    // exact comparisons below are fair; an odd number of frames between them could compare objects
    // alive with objects killed.
    Frames(200);
    const Holdings before = Hold(Game());
    Frames(2000);
    const Holdings after = Hold(Game());
    EXPECT_FALSE(Halted()) << Log();
    // Guards against passing because nothing ran: 2200 frames at two per turn give about 1100
    // turns.
    EXPECT_GT(engine.Number("turns"), 1000);
    EXPECT_EQ(after.scenarios, before.scenarios);
    EXPECT_EQ(after.templates, before.templates);
    EXPECT_EQ(after.containers, before.containers);
    EXPECT_EQ(after.soundTemplates, before.soundTemplates);
    EXPECT_EQ(after.soundContainers, before.soundContainers);
    EXPECT_EQ(after.samples, before.samples);
    EXPECT_EQ(after.composes, before.composes);
    EXPECT_EQ(after.sheets, before.sheets);
    EXPECT_EQ(after.controllers, before.controllers);
    EXPECT_EQ(after.grid, before.grid);
    EXPECT_EQ(after.playing, before.playing);
    EXPECT_EQ(after.references, before.references);
    EXPECT_EQ(after.textureBytes, before.textureBytes);
    EXPECT_EQ(after.soundBytes, before.soundBytes);
    EXPECT_EQ(after.files, before.files);
    // Lua memory gets a margin where the others must match exactly. Over some 1000 turns, 8 KB is
    // about 8 bytes a turn, so even one small table kept each turn would exceed it.
    EXPECT_LE(after.luaKb, before.luaKb + 8);
}

}  // namespace
}  // namespace lifecycle_test
