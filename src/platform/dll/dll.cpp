/*
 * Loads shared libraries under integer handles, looks up their symbols and calls them with a
 * run-time number of arguments. Open turns a name into a list of candidates, so that a name ending
 * in .dll can also find a .so, and keeps the first that loads in a table. Find returns a raw
 * address from that table, and Call casts it to a function type chosen by argument count. Such an
 * address is good only while its library stays loaded.
 */
#include "platform/dll/dll.h"

#include "platform/fs/fs.h"

#include <dlfcn.h>

#include <vector>

namespace platform::dll {

namespace {

bool EndsWithDllIgnoringCase(const std::string& name) {
    if (name.size() < 4) return false;
    const std::string tail = name.substr(name.size() - 4);
    // Setting bit 0x20 turns an ASCII capital into its small letter, so .DLL and .Dll match as
    // well.
    return tail.size() == 4 && tail[0] == '.' && (tail[1] | 0x20) == 'd' && (tail[2] | 0x20) == 'l' &&
           (tail[3] | 0x20) == 'l';
}

bool HasSeparator(const std::string& name) { return name.find_first_of("/\\") != std::string::npos; }

// A name with a directory part is found like every other file the engine
// opens (back-slashes separate, any case matches); a bare name is left to the
// system's library search, and then tried in the working directory.
void AddCandidates(const std::string& name, std::vector<std::string>& names) {
    if (HasSeparator(name)) {
        names.push_back(platform::fs::ResolvePath(name));
        return;
    }
    // dlopen searches the system's library path only for a name without a slash; the "./" in the
    // second entry makes it a path instead.
    names.push_back(name);
    names.push_back(platform::fs::ResolvePath("./" + name));
}

// The order is the order of trying, the given name first: "foo.dll" gives foo.dll, ./foo.dll,
// foo.so and ./foo.so, the ./ forms as ResolvePath returns them.
std::vector<std::string> Candidates(const std::string& name) {
    std::vector<std::string> names;
    AddCandidates(name, names);
    if (EndsWithDllIgnoringCase(name)) AddCandidates(name.substr(0, name.size() - 4) + ".so", names);
    return names;
}

}  // namespace

// Closes what is still open; Close erases its entries, so none of those is closed again here.
HandleTable::~HandleTable() {
    for (auto& [handle, library] : libraries_) ::dlclose(library);
}

// Answers 0 for an empty name or when no candidate loads. The reason for a failed load is not
// passed on.
int32_t HandleTable::Open(const std::string& name) {
    if (name.empty()) return 0;
    for (const std::string& candidate : Candidates(name)) {
        // RTLD_NOW resolves all functions at load time, so a library with a missing one fails here
        // and the next candidate gets its turn, instead of failing at a later call. RTLD_LOCAL
        // keeps its symbols out of the lookups of libraries loaded later.
        if (void* library = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            // Opening the same library twice gives two handles; dlopen counts references, so each
            // needs its own close.
            const int32_t handle = nextHandle_++;
            libraries_.emplace(handle, library);
            return handle;
        }
    }
    return 0;
}

bool HandleTable::Close(int32_t handle) {
    auto found = libraries_.find(handle);
    if (found == libraries_.end()) return false;
    const bool released = ::dlclose(found->second) == 0;
    // The entry goes even when dlclose reports an error, so the handle is dead either way and a
    // second Close answers false.
    libraries_.erase(found);
    return released;
}

// Null means an unknown handle or an unknown symbol; the caller cannot tell which.
void* HandleTable::Find(int32_t handle, const std::string& symbol) const {
    auto found = libraries_.find(handle);
    if (found == libraries_.end()) return nullptr;
    return ::dlsym(found->second, symbol.c_str());
}

// The function must really take and return integers or pointers of this width in the default C
// calling convention. Floating-point arguments do not fit, since common ABIs pass them in other
// registers. A null function must be ruled out by the caller, as nothing here tests for it.
intptr_t Call(void* function, std::span<const intptr_t> a) {
    // One exact function type per argument count.
    switch (a.size()) {
    case 0: return reinterpret_cast<intptr_t (*)()>(function)();
    case 1: return reinterpret_cast<intptr_t (*)(intptr_t)>(function)(a[0]);
    case 2: return reinterpret_cast<intptr_t (*)(intptr_t, intptr_t)>(function)(a[0], a[1]);
    case 3: return reinterpret_cast<intptr_t (*)(intptr_t, intptr_t, intptr_t)>(function)(a[0], a[1], a[2]);
    case 4: return reinterpret_cast<intptr_t (*)(intptr_t, intptr_t, intptr_t, intptr_t)>(function)(a[0], a[1], a[2], a[3]);
    case 5: return reinterpret_cast<intptr_t (*)(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t)>(function)(a[0], a[1], a[2], a[3], a[4]);
    case 6: return reinterpret_cast<intptr_t (*)(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t)>(function)(a[0], a[1], a[2], a[3], a[4], a[5]);
    case 7: return reinterpret_cast<intptr_t (*)(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t)>(function)(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
    case 8: return reinterpret_cast<intptr_t (*)(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t)>(function)(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    case 9: return reinterpret_cast<intptr_t (*)(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t)>(function)(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
    case 10: return reinterpret_cast<intptr_t (*)(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t)>(function)(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]);
    case 11: return reinterpret_cast<intptr_t (*)(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t)>(function)(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10]);
    case 12: return reinterpret_cast<intptr_t (*)(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t)>(function)(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11]);
    case 13: return reinterpret_cast<intptr_t (*)(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t)>(function)(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12]);
    case 14: return reinterpret_cast<intptr_t (*)(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t)>(function)(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12], a[13]);
    case 15: return reinterpret_cast<intptr_t (*)(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t)>(function)(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12], a[13], a[14]);
    case 16: return reinterpret_cast<intptr_t (*)(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t)>(function)(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12], a[13], a[14], a[15]);
    // With more than 16 arguments nothing is called, and the 0 looks the same as a function that
    // returned 0.
    default: return 0;
    }
}

}  // namespace platform::dll
