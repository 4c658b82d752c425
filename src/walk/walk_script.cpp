/*
 * Connects Lua calls to the game's one walker and one wave graph, which CGame holds as pointers
 * that may be null. The functions read their arguments from the Lua stack, use the object if it
 * exists and push their results. A walker has to be created before an area can be loaded or a path
 * sought; without one those calls do nothing, and the queries answer with fixed values.
 */
#include "walk/walk_script.h"

#include "core/game.h"
#include "core/script_args.h"
#include "walk/walker.h"
#include "walk/wave_graph.h"

namespace {

// The index of the last argument, or 0 when the call has none (which the
// argument helpers read as a missing value).
int LastArgument(lua_State* L) { return lua_gettop(L); }

}  // namespace

namespace scripts {

int createWalker(lua_State* L) {
    CGame& game = CGame::Instance();
    // Any earlier walker goes first, along with its area and path; deleting null is harmless.
    delete game.walker;
    game.walker = new Walker();
    return script_args::PushNumber(L, 0);
}

int killWalker(lua_State* L) {
    CGame& game = CGame::Instance();
    delete game.walker;
    // Null marks the walker as gone for the other functions and keeps FreeWalker from deleting it
    // twice.
    game.walker = nullptr;
    return script_args::PushNumber(L, 0);
}

int loadWalkArea(lua_State* L) {
    const int last = LastArgument(L);
    const std::string name = last > 0 ? script_args::String(L, last) : std::string();
    // The script gets 0 whether or not loading works; a failure shows only through CGame::Error.
    if (Walker* walker = CGame::Instance().walker) walker->LoadWalkArea(name);
    return script_args::PushNumber(L, 0);
}

int findPath(lua_State* L) {
    if (Walker* walker = CGame::Instance().walker)
        walker->FindPathXY(script_args::Int(L, 1), script_args::Int(L, 2), script_args::Int(L, 3),
                           script_args::Int(L, 4));
    return script_args::PushNumber(L, 0);
}

int optimizePath(lua_State* L) { return script_args::PushNumber(L, 0); }

// An empty path gives 0, while -1 means there is no path or no walker.
int getPathSize(lua_State* L) {
    const Walker* walker = CGame::Instance().walker;
    return script_args::PushNumber(L, walker ? walker->GetPathSize() : -1);
}

int getPathSegment(lua_State* L) {
    const int last = LastArgument(L);
    // Indices start at 0, so a call without arguments asks for the first segment.
    const int32_t index = last > 0 ? script_args::Int(L, last) : 0;
    const Walker* walker = CGame::Instance().walker;
    const WalkEdge* segment = walker ? walker->GetPathSegment(index) : nullptr;
    if (!segment) {
        // Five zeros keep the number of results the same as for a real segment.
        for (int i = 0; i < 5; ++i) lua_pushnumber(L, 0);
        return 5;
    }
    lua_pushnumber(L, segment->x1);
    lua_pushnumber(L, segment->y1);
    lua_pushnumber(L, segment->x2);
    lua_pushnumber(L, segment->y2);
    lua_pushnumber(L, segment->dir);
    return 5;
}

int testPoint(lua_State* L) {
    const float x = static_cast<float>(script_args::Int(L, 1));
    const float y = static_cast<float>(script_args::Int(L, 2));
    // Without a walker there is no walk area to refuse the point, as for a
    // walker whose area is not loaded.
    const Walker* walker = CGame::Instance().walker;
    return script_args::PushNumber(L, !walker || walker->TestPoint(x, y) ? 1 : 0);
}

int loadWaveGraph(lua_State* L) {
    const std::string name = script_args::String(L, 1);
    CGame& game = CGame::Instance();
    delete game.waveGraph;
    // The new graph is installed before it loads, so it replaces the old one whatever Load makes
    // of the name.
    game.waveGraph = new WaveGraph();
    game.waveGraph->Load(name);
    return script_args::PushNumber(L, 0);
}

int unloadWaveGraph(lua_State* L) {
    CGame& game = CGame::Instance();
    delete game.waveGraph;
    game.waveGraph = nullptr;
    return script_args::PushNumber(L, 0);
}

int WaveFindPath(lua_State* L) {
    if (WaveGraph* graph = CGame::Instance().waveGraph)
        graph->FindPath(script_args::Int(L, 1), script_args::Int(L, 2));
    return script_args::PushNumber(L, 0);
}

int WaveGetPathLenght(lua_State* L) {
    const WaveGraph* graph = CGame::Instance().waveGraph;
    // The cast keeps -1 negative: mixed with an unsigned size it would turn into a huge number.
    return script_args::PushNumber(L, graph ? static_cast<lua_Number>(graph->path.size()) : -1);
}

int WaveGetPathPoint(lua_State* L) {
    const int32_t index = script_args::Int(L, 1);
    const WaveGraph* graph = CGame::Instance().waveGraph;
    // With three points, indices 0 to 2 are valid and others give -1. The sign is tested before
    // the cast to unsigned.
    if (!graph || index < 0 || static_cast<size_t>(index) >= graph->path.size())
        return script_args::PushNumber(L, -1);
    return script_args::PushNumber(L, graph->path[static_cast<size_t>(index)]);
}

}  // namespace scripts
