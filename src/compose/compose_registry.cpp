// The composition subsystem's part of the registries: the kill cascade, the
// links to a scenario that goes, and the shutdown sweep.
#include "compose/compose.h"
#include "core/game.h"

void CGame::StopComposesPlayedBy(Scenario* s) {
    // By position: stopping destroys animations and samples, never compositions.
    for (size_t i = 0; i < composes.size(); ++i)
        if (composes[i]->player == s) composes[i]->Stop();
}

void CGame::ForgetScenarioInComposes(Scenario* s) {
    for (CCompose* c : composes) {
        if (c->player == s) c->player = nullptr;
        if (c->markWaiter == s) c->markWaiter = nullptr;
    }
}

void CGame::FreeComposes() {
    // Each leaves the list before it goes, so that its elements, which destroy
    // their nested compositions by name, can never find it there.
    while (!composes.empty()) {
        CCompose* first = composes.front();
        composes.erase(composes.begin());
        delete first;
    }
}
