// The sound subsystem's part of the registries: lookups and deletions, the
// kill cascade, group pause, the memory report and the shutdown sweeps.
#include "sound/sound_registry.h"

#include "audio/audio_manager.h"
#include "core/game.h"
#include "core/registry_lists.h"
#include "sound/sound_sample.h"
#include "sound/sound_template.h"

#include <vector>

namespace {

// Each object leaves the list in its destructor. After a deletion the walk
// goes on at the entry before it (so that one is tested again), at 0 when it
// was the first.
template <class T, class Matches>
void DeleteMatching(std::vector<T*>& list, const Matches& matches) {
    for (size_t i = 0; i < list.size();) {
        if (!matches(*list[i])) {
            ++i;
            continue;
        }
        delete list[i];
        if (i > 0) --i;
    }
}

}  // namespace

namespace sound_registry {

void DeleteSamples(const std::function<bool(const SoundSample&)>& matches) {
    DeleteMatching(CGame::Instance().soundSamples, matches);
}

void DeleteTemplates(const std::function<bool(const SoundTemplate&)>& matches) {
    DeleteMatching(CGame::Instance().soundTemplates, matches);
}

void DeleteSamplesOf(const SoundTemplate* soundTemplate) {
    DeleteSamples([soundTemplate](const SoundSample& s) { return s.soundTemplate == soundTemplate; });
}

void ReportMissing(const char* report) { CGame::Instance().Error("%s", report); }

}  // namespace sound_registry

void CGame::DeleteSoundSamplesCreatedBy(Scenario* s) {
    sound_registry::DeleteSamples([s](const SoundSample& sample) { return sample.creator == s; });
}

void CGame::ForgetScenarioInSoundSamples(Scenario* s) {
    for (SoundSample* sample : soundSamples)
        if (sample->creator == s) sample->creator = nullptr;
}

void CGame::PauseSoundSampleGroup(const std::string& groupText, bool pause) {
    for (SoundSample* sample : soundSamples)
        if (GroupTextMatches(groupText, sample->soundTemplate->name)) sample->SetPause(pause);
}

void CGame::FreeSoundSamples() { registry_lists::DeleteAll(soundSamples); }

void CGame::FreeSoundTemplates() { registry_lists::DeleteAll(soundTemplates); }

uint64_t CGame::LoadedSoundBytes() {
    try {
        return Snd::AudioManager::Instance()->GetTotalBytes();
    } catch (const std::exception&) {
        return 0;  // the sound device is not open: nothing is loaded
    }
}
