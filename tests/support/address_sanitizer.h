#pragma once

namespace plomvex::test {

// Whether this build runs under AddressSanitizer, whose allocator keeps freed memory on
// purpose and slows every call. GCC says so with a macro, clang only through
// __has_feature.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

} // namespace plomvex::test
