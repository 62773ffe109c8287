// Whether this build runs under AddressSanitizer, whose quarantine of freed
// memory and its own bookkeeping make resident memory grow by design.
#pragma once

namespace quillon::build_info {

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

}  // namespace quillon::build_info
