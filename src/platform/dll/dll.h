// Dynamic libraries for the scripts: loaded by name, named by small integer
// handles (a 64-bit library pointer does not fit a script number), and called
// with pointer-sized integer arguments.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>

namespace platform::dll {

// The most arguments a call passes.
constexpr size_t kMaxArguments = 16;

class HandleTable {
public:
    HandleTable() = default;
    // Closes every library still open.
    ~HandleTable();
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;

    // Loads a library: the name as given; then "./" + name when it has no
    // separator; then both again with a trailing ".dll" (any case) replaced by
    // ".so". Names with a directory part, and the "./" names, go through the
    // file resolver (back-slashes separate, any case matches).
    // Returns a new non-zero handle, or 0 when nothing loads.
    int32_t Open(const std::string& name);
    // True when the handle was open and its library is released.
    bool Close(int32_t handle);
    // The exported symbol, or null (also for an unknown handle).
    void* Find(int32_t handle, const std::string& symbol) const;

private:
    std::map<int32_t, void*> libraries_;
    int32_t nextHandle_ = 1;
};

// Calls `function` with the arguments, each passed as one pointer-sized
// integer under the machine's calling convention, and returns its
// pointer-sized result. At most kMaxArguments arguments.
intptr_t Call(void* function, std::span<const intptr_t> arguments);

}  // namespace platform::dll
