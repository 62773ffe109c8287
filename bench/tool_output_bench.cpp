// What the daemon does with a busy phone's dumpsys answer (1 MiB): the UTF-8
// check and the replacement decoding (plain ASCII, ASCII with a sprinkling
// of other scripts, ASCII with one ill-formed byte), and the cutting of the
// foreground app out of it, with the app last (as the window manager lists
// it) or with the markers only near the start (the longest search).
#include <benchmark/benchmark.h>

#include <string>

#include "base/utf8.h"
#include "probes/top_app.h"

namespace {

constexpr size_t kAnswerBytes = size_t{1} << 20;

// Window records, about a hundred bytes to the line; every `titled`-th
// record carries a title in another script.
std::string answer(int titled) {
  std::string text;
  for (int n = 0; text.size() < kAnswerBytes; ++n) {
    text += "  Window #" + std::to_string(n) + " Window{1c4f2a9 u0 com.example.app" + std::to_string(n) +
            "/.MainActivity}:\n    mDisplayId=0 rootTaskId=12 mSession=Session{3f0a9b1 4242:u0a10187}\n";
    if (titled != 0 && n % titled == 0) text += "    mTitle=\xE5\x9C\xB0\xE5\x9B\xBE \xC3\xA9t\xC3\xA9\n";
  }
  return text;
}

void BM_is_valid_utf8(benchmark::State& state) {
  const std::string text = answer(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(quillon::is_valid_utf8(text));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
// 0: ASCII only; 10: a title in every tenth record.
BENCHMARK(BM_is_valid_utf8)->Arg(0)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_decode_utf8_lossy_into(benchmark::State& state) {
  std::string text = answer(0);
  text[text.size() / 2] = '\xFF';
  std::string out;
  for (auto _ : state) {
    quillon::decode_utf8_lossy_into(text, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_decode_utf8_lossy_into)->Unit(benchmark::kMicrosecond);

void BM_extract_top_app(benchmark::State& state) {
  std::string text;
  const std::string app =
      "  Window #1 Window{7d1c2e8 u0 app.bench/.MainActivity}:\n"
      "    mDisplayId=0 rootTaskId=12 mSession=Session{3f0a9b1 4242:u0a10187} x\n"
      "    mOwnerUid=10187 showForAllUsers=false package=app.bench appop=NONE\n";
  const bool app_last = state.range(0) != 0;
  if (!app_last) text = app;
  while (text.size() < kAnswerBytes)
    text += "    mAttrs={(0,0)(fillxfill) sim={adjust=pan} ty=BASE_APPLICATION}\n";
  if (app_last) text += app;
  std::string package_buffer;
  for (auto _ : state) {
    auto found = quillon::extract_top_app(text, package_buffer);
    if (!found || found->pid != 4242) state.SkipWithError("not found");
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
// 1: the app last; 0: the app first, then a megabyte without markers.
BENCHMARK(BM_extract_top_app)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
