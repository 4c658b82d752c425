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

CAnimation* FindLastNamed(const std::string& name) {
    CAnimation* found = nullptr;
    for (const auto& layer : CGame::Instance().aniLayers)
        for (const auto& slots : layer)
            for (CAnimation* a : slots)
                if (a->name == name) found = a;
    return found;
}

void DeleteMatching(const std::function<bool(const CAnimation&)>& match) {
    auto& grid = CGame::Instance().aniLayers;
    for (size_t layer = 0; layer < grid.size(); ++layer)
        for (size_t sub = 0; sub < grid[layer].size(); ++sub) DeleteFromList(grid[layer][sub], match);
}

void DeleteAnimationsUsing(const std::function<bool(const CAnimation&)>& match) {
    DeleteMatching(match);
    DeleteFromList(CGame::Instance().unplacedAnimations, match);
}

void DeleteAnimationsOfTemplate(const AniTemplate* aniTemplate) {
    DeleteAnimationsUsing([aniTemplate](const CAnimation& a) { return a.aniTemplate == aniTemplate; });
}

}  // namespace layer_grid
