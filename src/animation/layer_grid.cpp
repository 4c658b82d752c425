#include "animation/layer_grid.h"

#include "animation/animation.h"
#include "core/game.h"

#include <vector>

namespace layer_grid {

namespace {

// Deletes matches of one list; the destructor takes each out of the list.
void DeleteFromList(std::vector<CAnimation*>& list, const std::function<bool(const CAnimation&)>& match) {
    for (size_t i = 0; i < list.size();) {
        CAnimation* a = list[i];
        if (!match(*a)) {
            ++i;
            continue;
        }
        delete a;
        // The next one now sits at i; should the destructor not have found its
        // entry, take the freed pointer out here so that nothing reads it again.
        if (i < list.size() && list[i] == a) list.erase(list.begin() + static_cast<ptrdiff_t>(i));
    }
}

}  // namespace

void DeleteMatching(const std::function<bool(const CAnimation&)>& match) {
    auto& grid = CGame::Instance().aniLayers;
    for (size_t layer = 0; layer < grid.size(); ++layer)
        for (size_t sub = 0; sub < grid[layer].size(); ++sub) DeleteFromList(grid[layer][sub], match);
}

void DeleteAnimationsOfTemplate(const AniTemplate* aniTemplate) {
    const auto made = [aniTemplate](const CAnimation& a) { return a.aniTemplate == aniTemplate; };
    DeleteMatching(made);
    DeleteFromList(CGame::Instance().unplacedAnimations, made);
}

}  // namespace layer_grid
