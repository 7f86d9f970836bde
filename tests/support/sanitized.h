// Whether this build carries the address sanitizer, for tests that play a
// shorter run there, where each step costs about ten times as much. GCC says
// so in a macro, clang in a feature; VT_TEST_SANITIZED is defined in either
// case, for code that only the sanitized build compiles.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define VT_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VT_TEST_SANITIZED 1
#endif
#endif

namespace vt_test {

#ifdef VT_TEST_SANITIZED
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace vt_test
