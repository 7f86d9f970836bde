// What the fatal path prints (core/fatal.h): the prefix, then the message,
// then the empty call-stack line.
#pragma once

#include <string>
#include <string_view>

namespace vt_test {

inline constexpr std::string_view kRuntimeErrorPrefix = "Mardovan Runtime Error : ";

// The whole report of hostError(message) on standard output.
inline std::string RuntimeErrorReport(const std::string& message) {
    return std::string(kRuntimeErrorPrefix) + message + "\n\n";
}

}  // namespace vt_test
