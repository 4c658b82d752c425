#include "zendro/exception.h"

#include "platform/sys/sys.h"

namespace Zendro {

Exception::Exception(int32_t code, std::string message, std::string file, int line)
    : file(std::move(file)), line(line), message(std::move(message)), code(code) {
    // The audio service's own codes are negative: the system has no text for them.
    if (code > 0) systemText = platform::sys::ErrorText(code);
}

Exception::~Exception() = default;

void ThrowException(int32_t code, const std::string& message, const std::string& file, int line) {
    throw Exception(code, message, file, line);
}

}  // namespace Zendro
