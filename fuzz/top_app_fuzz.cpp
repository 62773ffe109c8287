// dumpsys window visible-apps output, decoded with replacement, against a
// plain reading of the same rules; and the tool's bytes as they came, which
// must give what their decoded text gives.
#include <cstdint>
#include <optional>
#include <string>

#include "base/utf8.h"
#include "fuzz_check.h"
#include "probes/top_app.h"
#include "reference_text.h"

namespace quillon::fuzz {
namespace {

// Runs extract_top_app on the decoded output and compares it with a slow reading of the same
// rules, then runs it on the raw bytes, which must give the same answer. The reference sees only
// decoded text, because its field splitting needs valid UTF-8. Pid and package come from separate
// searches for the last line with each marker, so they need not stem from the same window record.
std::optional<std::string_view> last_line_with(const std::vector<std::string_view>& lines,
                                               std::string_view marker) {
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    if (it->find(marker) != std::string_view::npos) return *it;
  }
  return std::nullopt;
}

std::optional<std::pair<std::string_view, int32_t>> reference_top_app(std::string_view output) {
  const auto lines = reference_lines(output);
  const auto session = last_line_with(lines, "Session{");
  if (!session) return std::nullopt;
  const auto session_fields = reference_fields(*session);
  if (session_fields.size() < 4) return std::nullopt;
  const std::string_view pid_field = session_fields[3];
  // In "mDisplayId=0 rootTaskId=12 mSession=Session{3f0a9b1 4242:u0a10187}" the fourth field is
  // "4242:u0a10187}", cut at the colon to 4242. Without a colon the whole field must be a number.
  const auto pid = reference_int32(pid_field.substr(0, pid_field.find(':')));
  if (!pid) return std::nullopt;

  const auto package = last_line_with(lines, "package=");
  if (!package) return std::nullopt;
  const auto package_fields = reference_fields(*package);
  if (package_fields.size() < 3) return std::nullopt;
  // The marker only selects the line; the package is read from its third field, whether or not the
  // marker is there.
  const std::string_view field = package_fields[2];
  const size_t first = field.find('=');
  if (first == std::string_view::npos) return std::nullopt;
  const size_t second = field.find('=', first + 1);
  // The value stops at a second equals sign: "package=a=b" gives "a". A bare "package=" gives an
  // empty package, not a refusal.
  const size_t end = second == std::string_view::npos ? field.size() : second;
  return std::pair{field.substr(first + 1, end - first - 1), *pid};
}

}  // namespace
}  // namespace quillon::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillon::fuzz;
  const std::string_view raw = as_text(data, size);
  const std::string output = quillon::decode_utf8_lossy(raw);
  std::string decoded_package;
  const auto got = quillon::extract_top_app(output, decoded_package);
  // Valid text needs no decoding, so the buffer must stay untouched.
  check(decoded_package.empty(), "a package of decoded text was decoded again");
  const auto want = reference_top_app(output);
  check(got.has_value() == want.has_value(), got ? "extract_top_app found an app the rules refuse"
                                                 : "extract_top_app refused an app the rules accept");
  std::string raw_package = "left over from an earlier tick";
  const auto from_raw = quillon::extract_top_app(raw, raw_package);
  check(from_raw.has_value() == got.has_value(), "the raw bytes and their decoded text disagree on success");
  // Past this point all three results hold a value, because their success was compared above; the
  // dereferences below depend on that.
  if (!got) return 0;
  check(from_raw->pid == got->pid, "the raw bytes give another pid than their decoded text");
  check(from_raw->pkg == got->pkg, "the raw bytes give another package than their decoded text",
        std::string(from_raw->pkg) + " vs " + std::string(got->pkg));
  const auto within = [](std::string_view part, std::string_view whole) {
    return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
  };
  // The text was already compared, so this looks at addresses: the view must lie in memory the
  // caller holds, either the raw bytes or the buffer it passed. An empty package may point
  // anywhere.
  check(from_raw->pkg.empty() || within(from_raw->pkg, raw) || within(from_raw->pkg, raw_package),
        "the package from raw bytes points neither into them nor into the package buffer");
  check(got->pid == want->second, "pid differs from the rules'");
  check(got->pkg == want->first, "package differs from the rules'",
        std::string(got->pkg) + " vs " + std::string(want->first));
  // The package is promised to be a view into the output itself.
  check(got->pkg.empty() || (got->pkg.data() >= output.data() &&
                             got->pkg.data() + got->pkg.size() <= output.data() + output.size()),
        "package does not point into the output");
  return 0;
}
