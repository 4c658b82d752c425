// Walks of the layer grid CGame::aniLayers that delete as they go, in the
// grid's order (layers, then sub-layers, then slots), each going on with the
// slot that took the deleted animation's place so that none is skipped.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class AniTemplate;
class CAnimation;

namespace layer_grid {

// The highest layer and GroupLayer index an animation may take. The grid grows
// to the indices it is given, so a script's typo must not ask for gigabytes or
// leave every pass walking millions of empty lists.
constexpr int32_t kMaxLayerIndex = 4095;

// Deletes every animation of the grid for which `match` is true.
void DeleteMatching(const std::function<bool(const CAnimation&)>& match);

// The last animation of the grid, in its order, whose name is exactly `name`
// (compositions' animations included); null when there is none.
CAnimation* FindLastNamed(const std::string& name);

// Deletes every animation for which `match` is true, in the grid and among the
// animations that entered no slot list: what a template, sheet or controller
// does with the animations that use it before it goes.
void DeleteAnimationsUsing(const std::function<bool(const CAnimation&)>& match);

// Deletes every animation made from the template.
void DeleteAnimationsOfTemplate(const AniTemplate* aniTemplate);

}  // namespace layer_grid
