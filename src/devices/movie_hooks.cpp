// The movie player's part of the game: playing and stopping, the end-of-movie
// test of every frame (looping, or ending and releasing the waiting
// scenario), the draw at the movie's layer, and the texture's life.
#include "core/game.h"
#include "core/scenario.h"
#include "devices/d3d_graphic_device.h"
#include "devices/graphic_device.h"
#include "devices/movie_player.h"

namespace {

void ReleaseMovieWaiter(CGame& game) {
    if (Scenario* waiter = game.movieWaiter) {
        waiter->waiting = false;
        game.movieWaiter = nullptr;
    }
}

// The player ends the movie: its graph goes and its waiting scenario goes on.
void EndMovie(CGame& game) {
    game.moviePlayer->ReleaseMovieGraph();
    game.moviePlaying = false;
    ReleaseMovieWaiter(game);
}

}  // namespace

void CGame::PlayMovie(const std::string& fileName, bool, int32_t loops, int32_t layer, int32_t x, int32_t y,
                      int32_t width, int32_t height, int32_t alpha) {
    StopMovie();
    MovieParameters& p = moviePlayer->parameters;
    p.fileName = fileName;
    p.layer = layer;
    p.x = x;
    p.y = y;
    p.width = width;
    p.height = height;
    p.alpha = alpha;
    // A movie whose graph could not be built ends at the next frame.
    moviePlayer->BuildMovieGraph();
    moviePlaying = true;
    movieLoops = loops;
}

void CGame::StopMovie() {
    if (moviePlaying) EndMovie(*this);
}

void CGame::UpdateMovie() {
    if (!moviePlaying || moviePlayer->IsMovieRunning()) return;
    // Nothing is restarted on a graph that was never built: the movie ends.
    if (moviePlayer->mediaEvent && movieLoops == 0) {
        moviePlayer->RestartMovie();
    } else if (moviePlayer->mediaEvent && movieLoops > 1) {
        --movieLoops;
        moviePlayer->RestartMovie();
    } else {
        EndMovie(*this);
    }
}

void CGame::DrawMovie() {
    const MovieParameters& p = moviePlayer->parameters;
    if (!moviePlaying || !moviePlayer->MovieTexture) return;
    // No video connected (yet): its size is unknown, there is nothing to draw.
    if (p.videoWidth <= 0 || p.videoHeight <= 0) return;
    auto* device = dynamic_cast<CD3DGraphicDevice*>(graphicDevice);
    if (!device) return;
    float scaleX = static_cast<float>(p.width) / static_cast<float>(p.videoWidth);
    float scaleY = static_cast<float>(p.height) / static_cast<float>(p.videoHeight);
    if (scaleX < 0.01f || scaleY < 0.01f) scaleX = scaleY = 1.0f;
    device->DrawTextureEx(moviePlayer->MovieTexture.Get(), 0, 0, 0, 0, p.videoWidth, p.videoHeight, p.x, p.y, 0, 0,
                          scaleX, scaleY, 0, 0, p.alpha, 0.0f, 0, 0);
}

int32_t CGame::MovieLayer() { return moviePlayer->parameters.layer; }

void CGame::CreateMovieTexture() {
    moviePlayer->CreateMovieTexture(graphicDevice ? graphicDevice->GetD3DDevice() : nullptr, kMovieTextureSide,
                                    kMovieTextureSide);
}

void CGame::ReleaseMovieGraph() { moviePlayer->ReleaseMovieGraph(); }

void CGame::ReleaseMovieTexture() { moviePlayer->ReleaseMovieTexture(); }

void CGame::PauseMovie() { moviePlayer->PauseMovie(); }

void CGame::ResumeMovie() { moviePlayer->ResumeMovie(); }
