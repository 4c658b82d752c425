// The animation subsystem's part of the frame loop and of the registries.
// Animations, templates, sheets and controllers do not exist yet, so each of
// these has nothing to do.
#include "core/game.h"

void CGame::CheckButtons() {}
void CGame::ProcessAnimations() {}
void CGame::Draw() {}
CAnimation* CGame::FindAnimation(const std::string&, bool) { return nullptr; }
void CGame::DeleteAnimationsCreatedBy(Scenario*) {}
void CGame::ForgetScenarioInAnimations(Scenario*) {}
void CGame::PauseAnimationGroup(const std::string&, bool, uint32_t) {}
void CGame::FreeAniTemplates() {}
void CGame::FreeXSheets() {}
void CGame::FreeAnimations() {}
void CGame::FreeAniControllers() {}
