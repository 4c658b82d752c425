// The layer grid and the template map as registries: lookup by name, the kill
// cascade's hooks (streamed animations' too), group pause and the shutdown sweeps.
#include "animation/ani_template.h"
#include "animation/animation.h"
#include "animation/layer_grid.h"
#include "core/game.h"
#include "core/registry_lists.h"
#include "resources/stream_animation.h"

namespace {

// Group pause matches "#ALL" exactly, or the text anywhere in the template's name.
bool GroupMatches(const std::string& groupText, const CAnimation& a) {
    return CGame::GroupTextMatches(groupText, a.aniTemplate->name);
}

}  // namespace

CAnimation* CGame::FindAnimation(const std::string& name, bool skipComposeAnimations) {
    if (name == kCursorName) {
        if (aniLayers.empty() || aniLayers[0].empty() || aniLayers[0][0].empty()) return nullptr;
        return aniLayers[0][0][0];
    }
    for (const auto& layerSlots : aniLayers)
        for (const auto& slots : layerSlots)
            for (CAnimation* a : slots) {
                if (a->name != name) continue;
                // The first of that name decides, even when it is a composition's.
                if (skipComposeAnimations && !a->aniTemplate->ownerComposeName.empty()) return nullptr;
                return a;
            }
    return nullptr;
}

void CGame::DeleteAnimationsCreatedBy(Scenario* s) {
    layer_grid::DeleteMatching([s](const CAnimation& a) { return a.creator == s; });
    CStreamAnimation::DeleteCreatedBy(s);
}

void CGame::ForgetScenarioInAnimations(Scenario* s) {
    for (auto& layerSlots : aniLayers)
        for (auto& slots : layerSlots)
            for (CAnimation* a : slots)
                if (a->creator == s) a->creator = nullptr;
    for (CAnimation* a : unplacedAnimations)
        if (a->creator == s) a->creator = nullptr;
    CStreamAnimation::ForgetCreator(s);
}

void CGame::PauseAnimationGroup(const std::string& groupText, bool pause, uint32_t now) {
    for (auto& layerSlots : aniLayers)
        for (auto& slots : layerSlots)
            for (CAnimation* a : slots) {
                if (!GroupMatches(groupText, *a)) continue;
                if (pause) {
                    a->paused = true;
                    // A second pause keeps the time of the first.
                    if (a->pauseTime == 0) a->pauseTime = now;
                } else if (a->paused) {
                    a->startTime += now - a->pauseTime;
                    a->paused = false;
                    a->pauseTime = 0;
                }
            }
}

void CGame::FreeAniTemplates() {
    while (!aniTemplates.empty()) {
        AniTemplate* first = aniTemplates.begin()->second;
        delete first;
        // A template always erases its own entry; make sure the sweep ends.
        if (!aniTemplates.empty() && aniTemplates.begin()->second == first) aniTemplates.erase(aniTemplates.begin());
    }
}

void CGame::FreeAnimations() {
    for (auto& layerSlots : aniLayers)
        for (auto& slots : layerSlots) registry_lists::DeleteAll(slots);
    aniLayers.clear();
    registry_lists::DeleteAll(unplacedAnimations);
}
