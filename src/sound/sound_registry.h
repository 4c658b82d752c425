// Deleting sound samples and templates by what they match, as the script
// functions, the kill cascade and the templates' destructors do.
#pragma once

#include "core/registry_lists.h"

#include <functional>
#include <vector>

class SoundSample;
class SoundTemplate;

namespace sound_registry {

// Deletes every sample that matches, walking the registry by index.
void DeleteSamples(const std::function<bool(const SoundSample&)>& matches);
// Deletes every template that matches (each with its samples).
void DeleteTemplates(const std::function<bool(const SoundTemplate&)>& matches);
// Deletes the samples of one template.
void DeleteSamplesOf(const SoundTemplate* soundTemplate);

// The fatal report of a destructor that did not find its object in the registry.
void ReportMissing(const char* report);

// Takes `object` out of its registry (a destructor's last step), reporting
// `notFound` when it is not there.
template <class T>
void Unregister(std::vector<T*>& list, const T* object, const char* notFound) {
    if (!registry_lists::Erase(list, object)) ReportMissing(notFound);
}

}  // namespace sound_registry
