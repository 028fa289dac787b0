#pragma once
// Whether this test program runs under a sanitizer. ThreadSanitizer slows a program
// down five to fifteen times: tests that bound how long the real program takes to
// show something skip those bounds there. AddressSanitizer costs about three times
// on start-up work: such bounds are widened by kSanitizerSlowdown.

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

namespace mvr::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

// ThreadSanitizer wraps abort() under its own name, so a plug-in's abort() runs
// through its wrapper too: the fault guard's jump out of the plug-in then leaves
// the wrapper half-run and the sanitizer's own state broken for every later
// fault. Tests of plug-ins that call abort() leave those cases out under it.
inline constexpr bool kAbortIsCatchable = !kUnderThreadSanitizer;

// How many times longer a bound on the real program's own work is allowed to be.
inline constexpr int kSanitizerSlowdown = kUnderThreadSanitizer ? 8 : kUnderAddressSanitizer ? 3 : 1;

}  // namespace mvr::test
