#pragma once
// Whether this test program runs under ThreadSanitizer, which slows a program
// down five to fifteen times: tests that bound how long the real program takes to
// show something skip those bounds there (they hold in the normal and the
// AddressSanitizer builds).

namespace mvr::test {

#if defined(__SANITIZE_THREAD__)
inline constexpr bool kUnderThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool kUnderThreadSanitizer = true;
#else
inline constexpr bool kUnderThreadSanitizer = false;
#endif
#else
inline constexpr bool kUnderThreadSanitizer = false;
#endif

}  // namespace mvr::test
