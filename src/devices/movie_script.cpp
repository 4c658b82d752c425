/*
 * Lets scripts start, stop and query the movie held by CGame. A waiting playMovie records the
 * current scenario as the movie's waiter and then yields; the other calls return a number at once.
 */
#include "devices/movie_script.h"

#include "core/game.h"
#include "core/scenario.h"
#include "core/script_args.h"
#include "devices/movie_player.h"

using namespace script_args;

namespace scripts {

int playMovie(lua_State* L) {
    CGame& game = CGame::Instance();
    const std::string fileName = String(L, 1);
    // With a single argument the flag is not read and the call does not wait.
    const bool wait = lua_gettop(L) >= 2 && Flag(L, 2);
    const int32_t loops = IntOr(L, 3, 1);
    const int32_t layer = IntOr(L, 4, kMovieAboveCursor);
    const int32_t x = IntOr(L, 5, 0);
    const int32_t y = IntOr(L, 6, 0);
    const int32_t width = IntOr(L, 7, 0);
    const int32_t height = IntOr(L, 8, 0);
    const int32_t alpha = IntOr(L, 9, 255);
    game.PlayMovie(fileName, wait, loops, layer, x, y, width, height, alpha);
    if (!wait) return PushNumber(L, 0);
    if (Scenario* s = game.currentScenario) {
        // Both marks are set before the yield, because the yield ends this call.
        game.movieWaiter = s;
        s->waiting = true;
    }
    return YieldWaiting(L);
}

int stopMovie(lua_State* L) {
    CGame::Instance().StopMovie();
    return PushNumber(L, 0);
}

int isMoviePlaing(lua_State* L) { return PushNumber(L, CGame::Instance().moviePlaying ? 1 : 0); }

}  // namespace scripts
