/*
 * Builds the game folder, the start script and the runner for sweeps that call script functions
 * with unsuitable arguments. The Lua text collects calls in the list HOSTILE_CALLS, and the C++
 * side names a call by its 1-based index there. The data files must exist before the objects are
 * made, and the start script must have run before HostileCalls is used. Remake then creates the
 * objects, hostile_add or hostile_sweep appends calls, and RunBatch turns each index into a
 * scenario that runs hostile_run. Lua records the start of each call in HOSTILE_STARTED, which
 * RunBatch reads to decide how many frames to run and which calls were lost.
 */
#include "support/hostile_calls_writer.h"

#include "animation/animation.h"
#include "animation/ani_controller.h"
#include "animation/x_sheet.h"
#include "animation/x_sheet20.h"
#include "compose/compose.h"
#include "core/game.h"
#include "core/scenario.h"
#include "resources/stream_animation.h"
#include "sound/sound_sample.h"
#include "sound/sound_template.h"
#include "support/at_file_writer.h"
#include "support/byte_writer.h"
#include "support/cmp_file_writer.h"
#include "support/movie_writer.h"
#include "support/plain_image_writer.h"
#include "support/sheet_file_writer.h"
#include "support/stream_file_writer.h"
#include "support/walk_area_writer.h"
#include "support/wav_writer.h"
#include "support/wave_graph_writer.h"

#include <lua.hpp>

#include <filesystem>
#include <utility>
#include <vector>

namespace testing_support {
namespace {

// Ten 8 x 8 frames, each with a solid square as its shape; layers for the compositions.
std::string StripAt() {
    // Frame i gets hotspotX i, from 0 to 9, so the frames can be told apart by their offset. The
    // layer name body is also used by the strip element in MarkedCmp and by the maskCmp base call,
    // so it has to change in all of them together.
    AtFile file = FrameStrip(10, 8, 0xFF336699u);
    for (int32_t i = 0; i < 10; ++i) {
        file.frames[i].hotspotX = i;
        file.frames[i].polygons.push_back(RectanglePolygon(0, 0, 8, 8));
    }
    file.layers = {{"body", 1, 4}, {"arm", 5, 3}};
    return EncodeAt30(file);
}

// 20 ms of a quiet tone, 22050 Hz 16-bit mono.
std::string ToneWav() {
    // The wave is a sawtooth: (i % 20) * 100 climbs from 0 to 1900 and starts again every 20
    // samples, about 1100 times a second. The length is 441 / 22050 = 0.02 s.
    std::string pcm;
    for (int i = 0; i < 441; ++i) PutInt16(pcm, static_cast<int16_t>((i % 20) * 100));
    return PcmWav(22050, 16, 1, pcm);
}

// Three frames with marks, an element of the strip, a nested composition and a sound column.
std::string MarkedCmp() {
    // The elements and the column name their files without a folder, and DataFiles writes those
    // same names next to this one. Mark m on frame 1 is the one that the stopCmpOnMark and
    // GoToMarkCmp base calls ask for; end sits on frame 2, the last index of the three frames.
    CmpFile file;
    file.frames = {{100, ""}, {100, ""}, {100, ""}};
    CmpElement strip{.file = "strip.at", .layer = "body", .id = 1};
    strip.cells = {{.frame = 0}, {.frame = 1}, {.frame = 2}};
    file.elements = {strip, {.file = "inner.cmp", .id = 2}};
    CmpColumn column{.file = "tone.wav"};
    column.cells = {{.command = 1, .loops = 1}};
    file.columns = {column};
    file.marks = {{.name = "m", .frame = 1}, {.name = "end", .frame = 2}};
    return WriteTextCmp(file);
}

// It has frames but no elements of its own, so the nesting that starts in MarkedCmp stops one
// level down.
std::string InnerCmp() {
    CmpFile file;
    file.frames = {{50, ""}, {60, ""}};
    return WriteTextCmp(file);
}

// The names on the left are a contract with the base calls in the Lua text and with
// MissingObjectsLua, which load the files by these names. Some files also refer to each other:
// door.txt names frames.dat, and marked.cmp names strip.at, inner.cmp and tone.wav. Both sheet
// formats are present because the game keeps them in separate lists.
std::vector<std::pair<std::string, std::string>> DataFiles() {
    return {
        {"strip.at", StripAt()},
        {"tone.wav", ToneWav()},
        {"inner.cmp", InnerCmp()},
        {"marked.cmp", MarkedCmp()},
        {"old.xsh", EncodeXSheet(3, 3, {1, 1, 1}, {{1, 1, 1}, {1, 0, 1}, {0, 1, 0}})},
        {"new.xsh", EncodeXSheet20({"a", "b", "c"}, {"1;1;1", "2;2;2"})},
        {"keys.ctl", EncodeController({{5, 10, 20}, {6, 30, 40}, {7, 50, 60}, {8, 70, 80}})},
        {"frames.dat", EncodeStreamData({EncodePng(SolidPicture(2, 2, 0xFFFF0000u)),
                                         EncodePng(SolidPicture(4, 2, 0xFF00FF00u))})},
        {"door.txt", StreamDescription("frames.dat;", 2, 2, {0, 1, 1, 0})},
        {"area.wlk", WriteWalkArea({8,
                                    {Polygon(8, {{2.5, 2.5}, {60, 2.5}, {60, 44}, {2.5, 44}}),
                                     Rectangle(8, 20, 20, 30, 30)}})},
        {"graph.txt", WriteWaveGraph({{1, {2}}, {2, {3}}, {3, {1}}})},
    };
}

// The pool, the base calls and the runner. Every value a script can hand a
// function that matters to its argument reading: nothing, the number edges
// (non-finite, out of the int32 range, signed and unsigned wraps), texts that
// a formatter, a C string or a path would trip on, and every other type.
constexpr const char* kSweepLua = R"LUA(
function noop() end
function onHandler() end
function onCmp() end

local big = string.rep('x', 100 * 1024)
HOSTILE_POOL_N = 39
HOSTILE_POOL = {
    nil, 0 / 0, 1 / 0, -1 / 0, 1e300, -1, 0, 1, 0.5,
    -2147483648, 2147483647, 2147483648, -2147483649, 4294967296, 1e9, -1e9, 65536,
    '', '%s%n%x%999999d', big, 'a\0b', '../../etc/passwd', '/', '/dev/zero', '/proc/self/mem',
    '1e300', {}, function() end, true, false, coroutine.create(function() end),
    'tpl', 'ani', 'snd', 'smp', 'cmp', 'xs', 'door', '#ALL',
}
-- Functions whose every successful call costs real work by design: their
-- positions take only these pool values, but for the one listed in full.
-- (A streamed animation stretches its first frames over two 1024 x 1024
-- textures.)
HOSTILE_SAMPLED = {playStreamAni = {values = {2, 10}, full = 2}}

-- One plausible call per function, on the objects of the game.
local T, F = true, false
HOSTILE_BASES = {
    setGraphics = {{0, 64, 48, 0, 'sweep'}},
    activateConsole = {{1}}, showConsole = {{0}}, cls = {{}}, print = {{'x', 1}}, memrep = {{}},
    getFileListInDir = {{'../data/', '*', 1}}, addPath = {{'../data/'}}, killPath = {{'../other/'}},
    clearPath = {{}},
    playScn = {{'noop', F, 1, 'inst', 1, 'a', T}}, killScn = {{'noop', T}}, killScnOne = {{'inst', T}},
    pause = {{10}}, isScenario = {{'noop'}},
    createAni = {{'tpl2', 'strip.at', 1, 5, 1, 0, 0, 10, 10, 1, 10, 1, 8, 8, 0, 0, 0}},
    killAniTemplate = {{'tpl'}},
    createSnd = {{'snd2', 'tone.wav', F, 1, 0, 0, 0, 0, 0}}, killSndTemplate = {{'snd'}},
    playSnd = {{'snd', F, 1, 1, 0, 0, 'smp2', 0, 0, 0, 1, 0}},
    killSndOne = {{'smp'}}, killSnd = {{'snd'}}, isSound = {{'smp'}}, fadeSnd = {{'smp', 1, 0, 100, 0.5, F}},
    pauseSnd = {{'smp'}}, resumeSnd = {{'smp'}}, setSndVolumeByName = {{'smp', 0.5}},
    setSoundVolume = {{0.5}}, setSoundTemplateVolume = {{'snd', 0.5}}, setSoundPriority = {{'snd', 1}},
    setCursor = {{'tpl', 1, 1, 5, 0, 0, '', 0}}, setCursorFrames = {{1, 1, 5, 0, 0}},
    setCursorVisible = {{T}},
    setGroupLayer = {{'grp', 2}}, killGroupLayer = {{'grp'}}, setGroupPause = {{'ani', T}},
    playAni = {{'tpl', F, 1, T, 1, 5, 1, 0, 0, 10, 10, 0, 10, 1, 1, '', 'onHandler', 'ani2', 0, 1, 1, 0, 0, 255, 0},
               {'tpl', F, 1, T, 1, 2, 1, 0, 0, 0, 0, 0, 10, 1, 1, 'xs', '', 'sheet2'}},
    playAniUnderControl = {{'tpl', F, 1, T, 1, 2, 1, 'ctl', 10, 1, '', '', 255}},
    playStreamAni = {{'door2', 'door.txt', F, 1, T, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 1}},
    killAni = {{'tpl'}}, killAniOne = {{'ani'}}, isAni = {{'ani'}}, setAniHandler = {{'ani', 'onHandler'}},
    setAniFrames = {{'ani', 1, 5}}, getAniTemplateFrames = {{'tpl'}}, setAniTrans = {{'ani', 128}},
    setAniScale = {{'ani', 0, 1, 1, 0, 0}}, getAniScale = {{'ani'}}, getAniWH = {{'ani'}},
    setAniRotation = {{'ani', 45}}, getAniRotation = {{'ani'}},
    createXSheet = {{'xs2', 'old.xsh'}, {'xs3', 'new.xsh'}}, killXSheet = {{'xs'}},
    setXSheetLayMask = {{'xs', '101'}}, createAniController = {{'ctl2', 'keys.ctl'}},
    killAniController = {{'ctl'}},
    keyHit = {{1}}, keyDown = {{1}}, mouseHit = {{0}}, mouseDown = {{0}}, mouseXY = {{}}, mouseXYSpeed = {{}},
    finishGame = {{}},
    GetAniXY = {{'ani'}}, SetAniXY = {{'ani', 10, 10, F}}, GetAniHandlesXY = {{'tpl', 1}},
    GetAniFrameOffset = {{'ani'}}, GetAniFrame = {{'ani'}}, SetAniFrame = {{'ani', 1}},
    GetAniLayer = {{'ani'}}, SetAniLayer = {{'ani', 2}}, GetAniCurFrameWH = {{'sheet'}},
    GetAniMaxWH = {{'ani'}}, isPointAniCollide = {{1, 1, 'ani'}}, isAniAndAniCollide = {{'ani', 'sheet'}},
    setAniVisible = {{'ani', T}}, random = {{1, 10}},
    loadDll = {{'no_such_library.so'}}, closeDll = {{1}}, callDllFunction = {{1, 0, 'f', 'is', 1, 'a'}},
    playMovie = {{'movie.avi', F, 1, -2, 0, 0, 16, 12, 255}}, stopMovie = {{}}, isMoviePlaing = {{}},
    createWalker = {{}}, killWalker = {{}}, loadWalkArea = {{'../data/area.wlk'}},
    findPath = {{5, 5, 50, 40}}, optimizePath = {{}}, getPathSize = {{}}, getPathSegment = {{0}},
    testPoint = {{10, 10}}, loadWaveGraph = {{'../data/graph.txt'}}, unloadWaveGraph = {{}},
    WaveFindPath = {{1, 3}}, WaveGetPathLenght = {{}}, WaveGetPathPoint = {{0}},
    fillWithColor = {{'tpl', 1, 2, 3}}, blitFromTo = {{}},
    blitFromToWithSourceAlpha = {{'tpl', 'tpl', 1, 1, 1, 2}}, blitFromToWithSourceColorKey = {{}},
    GetScreenShot = {{'../shot.bmp'}}, GetSizedScreenShot = {{'../small.bmp', 32, 24, 0, 0, 64, 48}},
    camera_Up = {{}}, camera_Down = {{}}, camera_Left = {{}}, camera_Right = {{}}, camera_ChMode = {{}},
    camera_GrLayer = {{}}, camera_LessLayer = {{}},
    selectNext = {{}}, selectPrev = {{}}, selectUp = {{}}, selectDown = {{}}, saveNewLayers = {{}},
    setTimer = {{1}}, getTimer = {{1}},
    createCmp = {{'cmp2', 'marked.cmp'}}, killCmp = {{'cmp'}},
    playCmp = {{'cmp', 0, 0, 10, 10, 1, 3, 1, 1, F, 2, 1, F, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 'onCmp'}},
    stopCmp = {{'cmp'}}, maskCmp = {{'cmp', 'body'}}, setCmpFrame = {{'cmp', 1, 2, 1}},
    setCmpFrameFPS = {{'cmp', 1, 50}}, stopCmpOnMark = {{'cmp', 'm', F}}, GoToMarkCmp = {{'cmp', 'm'}},
    isCmpPlay = {{'cmp'}}, getCmpXY = {{'cmp'}}, setCmpXY = {{'cmp', 5, 5}}, SetGlobalCmpVolume = {{0.5}},
    getCmpVolume = {{'cmp'}}, setCmpVolume = {{'cmp', 0.5}},
    VirusInit = {{9, 9, 5, 3}}, VirusGetCell = {{0}}, VirusSetCell = {{0, 1}}, VirusPlayerTurn = {{1}},
    VirusCheckColor = {{1}}, VirusEnemyTurn = {{2}}, VirusCheckTurn = {{1}}, VirusHighlightBonus = {{1}},
    VirusGetHighCell = {{0}},
    showScns = {{}}, GetPrinter = {{}}, PrintRect = {{0, 0, 64, 48}}, CallGC = {{}},
    globalButtonsLock = {{}}, globalButtonsUnlock = {{}},
}
for _, bases in pairs(HOSTILE_BASES) do
    for _, base in ipairs(bases) do base.n = #base end
end

HOSTILE_CALLS = {}
local function add(name, args, n)
    HOSTILE_CALLS[#HOSTILE_CALLS + 1] = {name = name, args = args, n = n}
    return #HOSTILE_CALLS
end

function hostile_add(name, n, ...)
    local base = (HOSTILE_BASES[name] or {{n = 0}})[1]
    local picks = {...}
    local args = {}
    for i = 1, n do
        local k = picks[i] or 0
        if k == 0 then args[i] = base[i] else args[i] = HOSTILE_POOL[k] end
    end
    return add(name, args, n)
end

function hostile_base_count(name)
    return ((HOSTILE_BASES[name] or {{n = 0}})[1]).n
end

function hostile_sweep(name)
    local bases = HOSTILE_BASES[name] or {{n = 0}}
    local widest = 1
    add(name, {}, 0)
    for _, base in ipairs(bases) do
        local n = base.n
        if n > widest then widest = n end
        add(name, base, n)
        local sampled = HOSTILE_SAMPLED[name]
        for position = 1, n + 1 do
            local picks = {}
            if sampled and position ~= sampled.full then
                picks = sampled.values
            else
                for k = 1, HOSTILE_POOL_N do picks[k] = k end
            end
            for _, k in ipairs(picks) do
                local args = {}
                for i = 1, n do args[i] = base[i] end
                args[position] = HOSTILE_POOL[k]
                add(name, args, math.max(n, position))
            end
        end
    end
    for k = 1, HOSTILE_POOL_N do
        local args = {}
        for i = 1, widest do args[i] = HOSTILE_POOL[k] end
        add(name, args, widest)
    end
end

-- Whether call i may end the frame loop by design: a sample played from a
-- position past the end of its sound fails in the audio library, and that
-- failure ends the loop.
function hostile_may_end_loop(i)
    local call = HOSTILE_CALLS[i]
    local from = call.n >= 5 and tonumber(call.args[5])
    return call.name == 'playSnd' and from ~= nil and from ~= 0
end

HOSTILE_STARTED = {}
function hostile_run(i)
    HOSTILE_STARTED[i] = true
    local call = HOSTILE_CALLS[i]
    _G[call.name](unpack(call.args, 1, call.n))
end
)LUA";

}  // namespace

bool WriteHostileGameData(const std::string& gameDir, std::string* why) {
    const std::string data = gameDir + "/data/";
    // The error code keeps create_directories from throwing; success is decided by the result of
    // each write that follows.
    std::error_code error;
    std::filesystem::create_directories(data, error);
    for (const auto& [name, bytes] : DataFiles()) {
        if (!SaveBytes(data + name, bytes)) {
            // The reason is optional, so the pointer is tested before it is filled.
            if (why) *why = "cannot write " + data + name;
            return false;
        }
    }
    // The 16 x 12 size matches the width and height that the playMovie base call passes. The movie
    // comes last, and its writer receives the caller's reason pointer directly.
    MovieSpec movie;
    movie.width = 16;
    movie.height = 12;
    movie.frames = 3;
    movie.pixel = SolidFrames({0xFFFF0000u, 0xFF0000FFu});
    return WriteMovie(data + "movie.avi", movie, why);
}

void RemoveWrittenFiles(const std::string& gameDir) {
    namespace fs = std::filesystem;
    std::error_code error;
    // The game runs with bin/ as its working directory, so a bare file name lands in bin/ while
    // one such as ../shot.bmp lands in the game folder. Both are searched, but only their direct
    // entries are looked at.
    for (const char* folder : {"", "/bin"}) {
        // With an error code, a folder that cannot be opened gives an end iterator, and the loop
        // body is skipped instead of throwing.
        for (const fs::directory_entry& entry : fs::directory_iterator(gameDir + folder, error)) {
            const std::string name = entry.path().filename().string();
            // These three hold the fixture's own input. Without this test remove_all would delete
            // them with everything below them, and later calls would find no data files.
            if (name == "bin" || name == "data" || name == "scripts") continue;
            fs::remove_all(entry.path(), error);
        }
    }
}

// The screen is opened before the Lua text defines its tables; the objects themselves come from
// MissingObjectsLua. In that text HOSTILE_POOL_N is written out as 39 because the first pool value
// is nil, and Lua's length operator need not count past it. For the same reason each call stores
// its argument count n and is unpacked from 1 to n, so nil arguments, trailing ones included, are
// really passed.
std::string HostileStartScript() {
    return std::string("setGraphics(0, 64, 48, 0, 'sweep')\n") + kSweepLua;
}

// The order of the statements matters, since later objects are built from earlier ones: tpl comes
// before the animations that play it, xs before sheet, ctl before the controlled animation, and
// snd before smp. Each test looks at the game as it is now, before any of the returned Lua has
// run.
std::string MissingObjectsLua(CGame& game) {
    auto named = [](const auto& list, const std::string& name) {
        for (const auto* object : list)
            if (object->name == name) return true;
        return false;
    };
    // These two settings are not tested for, so they are made again every time and the returned
    // text always contains them.
    std::string lua = "addPath('../data/') setGroupLayer('', 1) ";
    if (!game.FindAniTemplate("tpl")) lua += "createAni('tpl', 'strip.at', 1, 5, 1) ";
    if (!game.FindAnimation("ani", true))
        lua += "playAni('tpl', false, 0, true, 1, 5, 1, 0, 0, 0, 0, 0, 10, 1, 1, '', '', 'ani') ";
    // Both sheets are called xs but live in different lists, so each list is checked by itself and
    // one can be remade while the other survives.
    if (!named(game.xSheets, "xs")) lua += "createXSheet('xs', 'old.xsh') ";
    if (!named(game.xSheets20, "xs")) lua += "createXSheet('xs', 'new.xsh') ";
    if (!game.FindAnimation("sheet", true))
        lua += "playAni('tpl', false, 0, true, 1, 2, 1, 0, 0, 0, 0, 0, 10, 1, 1, 'xs', '', 'sheet') ";
    if (!named(game.aniControllers, "ctl")) lua += "createAniController('ctl', 'keys.ctl') ";
    // The controlled animation is created without a name, so it cannot be looked up like the
    // others. Any animation in any layer that has a controller counts as the one wanted.
    bool controlled = false;
    for (const auto& layer : game.aniLayers)
        for (const auto& slots : layer)
            for (const CAnimation* a : slots) controlled = controlled || a->aniController;
    if (!controlled) lua += "playAniUnderControl('tpl', false, 0, true, 1, 2, 1, 'ctl', 10, 1) ";
    // The cursor is found as an ordinary animation under its reserved name.
    if (!game.FindAnimation(kCursorName, false)) lua += "setCursor('tpl', 1, 1, 5, 0, 0) ";
    if (!named(game.soundTemplates, "snd")) lua += "createSnd('snd', 'tone.wav') ";
    // The sample is checked apart from its template because a sample can be gone while snd
    // remains; then only playSnd is added.
    bool sample = false;
    for (const SoundSample* s : game.soundSamples) sample = sample || s->name == "smp";
    if (!sample) lua += "playSnd('snd', false, 0, 1, 0, 0, 'smp') ";
    if (!named(game.composes, "cmp")) lua += "createCmp('cmp', 'marked.cmp') ";
    if (!named(game.streamAnimations, "door")) lua += "playStreamAni('door', 'door.txt', false, 0, true, 1, 1, 1) ";
    if (!game.walker) lua += "createWalker() loadWalkArea('../data/area.wlk') ";
    if (!game.waveGraph) lua += "loadWaveGraph('../data/graph.txt') ";
    if (!game.virusBoard) lua += "VirusInit(9, 9, 5, 3) ";
    return lua;
}

// The game is held by reference and must outlive this object. The frame runner is stored and
// called by RunBatch, possibly several times for one batch.
HostileCalls::HostileCalls(CGame& game, std::function<bool()> runFrame)
    : game_(game), runFrame_(std::move(runFrame)) {}

// Entries are only appended, so the list has no gaps and its length is also the highest valid
// index. Sweeping random, whose one base has two arguments, adds 1 empty call, 1 base call, 3
// positions times 39 values (the third is an extra argument) and 39 calls with one value
// throughout, 158 in all.
int HostileCalls::Count() {
    lua_State* L = game_.luaState;
    lua_getglobal(L, "HOSTILE_CALLS");
    const int n = static_cast<int>(lua_objlen(L, -1));
    lua_pop(L, 1);
    return n;
}

// The index must lie between 1 and Count(). Outside that range the entry is nil, and lua_getfield
// on nil raises a Lua error with no protected call around it.
std::string HostileCalls::NameOf(int i) {
    lua_State* L = game_.luaState;
    lua_getglobal(L, "HOSTILE_CALLS");
    lua_rawgeti(L, -1, i);
    lua_getfield(L, -1, "name");
    // The text is copied before the pop, because Lua guarantees the pointer only while the string
    // is still on the stack.
    std::string name = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 3);
    return name;
}

std::string HostileCalls::Describe(int i) {
    // The text is put together in Lua and handed over through a global. Strings are cut to 40
    // bytes before quoting, which keeps the 100 KiB pool value readable, and the loop runs to c.n
    // so that nil arguments are shown too. The base call of random comes out as random(1, 10),
    // that of isAni as isAni("ani").
    game_.DoString("HOSTILE_TEXT = (function(c) local t = {} for k = 1, c.n do local v = c.args[k] "
                   "t[k] = type(v) == 'string' and string.format('%q', v:sub(1, 40)) or tostring(v) end "
                   "return c.name .. '(' .. table.concat(t, ', ') .. ')' end)(HOSTILE_CALLS[" +
                   std::to_string(i) + "])");
    lua_State* L = game_.luaState;
    lua_getglobal(L, "HOSTILE_TEXT");
    std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "?";
    lua_pop(L, 1);
    return text;
}

// RunBatch does not do this itself, so a caller that needs the objects present calls it between
// batches.
void HostileCalls::Remake() { game_.DoString(MissingObjectsLua(game_)); }

// One call that may end the loop excuses its whole batch, because the runner cannot tell which
// call of a batch ended it.
bool HostileCalls::MayEndLoop(const std::vector<int>& batch) {
    lua_State* L = game_.luaState;
    bool may = false;
    for (int i : batch) {
        lua_getglobal(L, "hostile_may_end_loop");
        lua_pushinteger(L, i);
        // On success the stack gains the result, on failure the error message, so the single pop
        // below balances both cases. A failed query counts as no. A playSnd call whose fifth
        // argument is 1 answers true, while its base call, with 0 there, answers false.
        if (lua_pcall(L, 1, 1, 0) == 0) may = may || lua_toboolean(L, -1);
        lua_pop(L, 1);
    }
    return may;
}

// hostile_run sets the flag before it makes the call, so a call that raises an error still counts
// as started. A missing entry is nil and reads as false. The flags are not reset between batches,
// so an index that ran earlier keeps reading as started.
bool HostileCalls::Started(int i) {
    lua_State* L = game_.luaState;
    lua_getglobal(L, "HOSTILE_STARTED");
    lua_rawgeti(L, -1, i);
    const bool started = lua_toboolean(L, -1) != 0;
    lua_pop(L, 2);
    return started;
}

std::vector<int> HostileCalls::RunBatch(const std::vector<int>& batch) {
    for (int i : batch) {
        // The pointer is not kept here; scenarios that are still alive after the frames are
        // reached through the game's own list. The signature letter must match the argument stored
        // in slot 0, the call's index for hostile_run.
        auto* s = new Scenario("hostile_run", false, 1);
        s->ArgLong(0) = i;
        s->signature.push_back('l');
    }
    // A halt ends the scenario pass: those after the halting one run in the next frame.
    for (size_t frame = 0; frame <= batch.size(); ++frame) {
        // A batch of three gets at most four frames, enough for every call to halt a frame of its
        // own. The quit flag is cleared before each frame, so a request made by a call such as
        // finishGame does not carry over and hide an unexpected end of the loop in a later frame.
        game_.quitRequested = false;
        if (runFrame_() && !game_.quitRequested) {
            // The batch is recorded by its first index, which need not be the call that ended the
            // loop.
            if (!MayEndLoop(batch)) loopEnds.push_back(batch.front());
            // The game would be gone: its samples go, or the one that cannot play ends the next loop too.
            game_.DoString("killSnd('')");
        }
        if (game_.halted) ++halts;
        // The halt is counted first and then taken back, so that the scenarios still waiting can
        // run in the next frame.
        game_.halted = false;
        // The wait is for calls to start, not to finish. A call lost with its scenario never sets
        // its flag, so the frame limit is what ends the loop then.
        bool waiting = false;
        for (int i : batch) waiting = waiting || !Started(i);
        if (!waiting) break;
    }
    // The last frame may have left a quit request, which would otherwise reach the caller's next
    // frame. Deleting a scenario also takes it out of the list, which is what lets the loop below
    // end without a pop.
    game_.quitRequested = false;
    while (!game_.scenarios.empty()) delete game_.scenarios.back();
    std::vector<int> lost;
    for (int i : batch) {
        if (!Started(i)) lost.push_back(i);
        // The reopening uses the same arguments as the start script and happens whether or not the
        // call started, so the next batch finds the usual 64 x 48 screen.
        if (NameOf(i) == "setGraphics") game_.DoString("setGraphics(0, 64, 48, 0, 'sweep')");
    }
    return lost;
}

}  // namespace testing_support
