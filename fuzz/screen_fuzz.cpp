// dumpsys window policy output, and the replacement decoding that run_tool
// applies to every tool's output, against plain versions of both.
#include <cstdint>
#include <string>

#include "base/utf8.h"
#include "fuzz_check.h"
#include "probes/screen.h"
#include "reference_text.h"

// Holds the replacement decoder to its plain reference, then the screen test to a search at every
// offset. No input is turned away, since ill-formed bytes are what the decoder exists for.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillon::fuzz;
  const std::string_view raw = as_text(data, size);
  const std::string decoded = quillon::decode_utf8_lossy(raw);
  check(decoded == reference_lossy_utf8(raw), "decode_utf8_lossy differs from maximal-subpart replacement");
  check(quillon::is_valid_utf8(decoded), "decoded text is not valid UTF-8");
  check(quillon::is_valid_utf8(raw) == (decoded == raw), "is_valid_utf8 disagrees with the decoder");
  // Starts non-empty so that a decoder which appends instead of replacing is noticed.
  std::string into = "left over from an earlier tick";
  quillon::decode_utf8_lossy_into(raw, into);
  check(into == decoded, "decode_utf8_lossy_into differs from decode_utf8_lossy");

  constexpr std::string_view kOn = "screenState=SCREEN_STATE_ON";
  bool on = false;
  // Adding on the left avoids the unsigned wrap that a subtraction would give for text shorter
  // than the marker.
  for (size_t i = 0; i + kOn.size() <= decoded.size() && !on; ++i)
    on = decoded.compare(i, kOn.size(), kOn) == 0;
  check(quillon::screen_is_on_in(decoded) == on, "screen_is_on_in differs from a plain search");
  check(quillon::screen_is_on_in(raw) == on, "the raw bytes and their decoded text disagree on the screen");
  return 0;
}
