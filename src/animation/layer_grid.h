// Walks of the layer grid CGame::aniLayers that delete as they go, in the
// grid's order (layers, then sub-layers, then slots), each going on with the
// slot that took the deleted animation's place so that none is skipped.
#pragma once

#include <cstdint>
#include <functional>

class AniTemplate;
class CAnimation;

namespace layer_grid {

// The highest layer and GroupLayer index an animation may take. The grid grows
// to the indices it is given, so a script's typo must not ask for gigabytes or
// leave every pass walking millions of empty lists.
constexpr int32_t kMaxLayerIndex = 4095;

// Deletes every animation of the grid for which `match` is true.
void DeleteMatching(const std::function<bool(const CAnimation&)>& match);

// Deletes every animation made from the template, in the grid and among the
// animations that entered no slot list.
void DeleteAnimationsOfTemplate(const AniTemplate* aniTemplate);

}  // namespace layer_grid
