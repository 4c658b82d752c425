// The sound subsystem's part of the frame loop and of the registries.
// No sound samples or templates exist yet, so each of these has nothing to do.
#include "core/game.h"

void CGame::ProcessSounds() {}
void CGame::DeleteSoundSamplesCreatedBy(Scenario*) {}
void CGame::ForgetScenarioInSoundSamples(Scenario*) {}
void CGame::PauseSoundSampleGroup(const std::string&, bool) {}
void CGame::FreeSoundSamples() {}
void CGame::FreeSoundTemplates() {}
uint64_t CGame::LoadedSoundBytes() { return 0; }
