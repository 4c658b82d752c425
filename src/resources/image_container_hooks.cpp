// The image resources' part of the memory report. No image containers exist yet.
#include "core/game.h"

uint64_t CGame::LoadedTextureBytes() { return 0; }
