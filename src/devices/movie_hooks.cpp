// The movie player's part of the frame loop. There is no movie player yet.
#include "core/game.h"

void CGame::CreateMovieTexture() {}
void CGame::ReleaseMovieGraph() {}
void CGame::ReleaseMovieTexture() {}
void CGame::UpdateMovie() {}
void CGame::DrawMovie() {}
// No layer of the draw pass: nothing plays.
int32_t CGame::MovieLayer() { return -3; }
void CGame::PauseMovie() {}
void CGame::ResumeMovie() {}
