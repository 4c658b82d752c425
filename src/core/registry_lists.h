// Deleting from the game's registries of plain owning pointers whose objects take
// themselves out of their list in their destructors: the shutdown sweep and
// the kill loop of the script functions.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace registry_lists {

// Takes the object out of its registry; false when it is not there.
template <class T>
bool Erase(std::vector<T*>& list, const T* object) {
    for (auto entry = list.begin(); entry != list.end(); ++entry)
        if (*entry == object) {
            list.erase(entry);
            return true;
        }
    return false;
}

// Deletes every object of the list, first to last.
template <class T>
void DeleteAll(std::vector<T*>& list) {
    while (!list.empty()) {
        T* first = list.front();
        delete first;
        // Should a destructor not have found its entry, take it out here so the sweep ends.
        if (!list.empty() && list.front() == first) list.erase(list.begin());
    }
}

// Deletes, in list order, every object whose name contains `text`; the walk
// goes on with the object that took the deleted one's place, so every match is
// reached.
template <class T>
void DeleteNamesContaining(std::vector<T*>& list, const std::string& text) {
    for (size_t i = 0; i < list.size();) {
        T* object = list[i];
        if (object->name.find(text) == std::string::npos) {
            ++i;
            continue;
        }
        delete object;
        if (i < list.size() && list[i] == object) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

}  // namespace registry_lists
