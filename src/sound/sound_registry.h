// Deleting sound samples and templates by what they match, as the script
// functions, the kill cascade and the templates' destructors do.
#pragma once

#include <functional>

class SoundSample;
class SoundTemplate;

namespace sound_registry {

// Deletes every sample that matches, walking the registry by index.
void DeleteSamples(const std::function<bool(const SoundSample&)>& matches);
// Deletes every template that matches (each with its samples).
void DeleteTemplates(const std::function<bool(const SoundTemplate&)>& matches);
// Deletes the samples of one template.
void DeleteSamplesOf(const SoundTemplate* soundTemplate);

}  // namespace sound_registry
