// The one exception of the audio library: where it was thrown, the thrower's
// message and the system's text for the error code it was given. It is a
// standard exception (what() is the message), so the engine's script bridge
// carries it across Lua like any other.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace Zendro {

class Exception : public std::exception {
public:
    // `code`: a system error number or a result code of the audio service, or 0.
    Exception(int32_t code, std::string message, std::string file, int line);
    ~Exception() override;

    const char* what() const noexcept override { return message.c_str(); }

    std::string file;        // the unit that threw ("audiomanager", "refptr", ...)
    int line;
    std::string message;
    std::string systemText;  // empty for code 0 and for codes the system has no text for
    int32_t code;            // kept for whoever reports the failure
};

// Builds the exception and throws it by value.
[[noreturn]] void ThrowException(int32_t code, const std::string& message, const std::string& file, int line);

}  // namespace Zendro
