// Parsing a configuration of many package names: our reader against toml++
// (at 10,000 names), for time and for peak heap use, and our reader alone
// from 1,000 to 300,000 names, whose cost per package should not grow with
// the size of the file.
//
// Memory: every allocation of the process goes through the counting
// allocator entry points below. "peak" is the most heap in use at once
// during one parse beyond what was in use before it, plus the package
// table's own mappings; "table" is what the result still holds afterwards.
// The budget is peak <= 2 * text + table.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <toml++/toml.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <string>

#include "base/process_setup.h"
#include "config/parse_config.h"
#include "toml/parser.h"

namespace {

std::atomic<size_t> g_in_use{0};
std::atomic<size_t> g_peak{0};

void note_allocation(void* p) {
  if (p == nullptr) return;
  size_t now = g_in_use += malloc_usable_size(p);
  size_t peak = g_peak.load(std::memory_order_relaxed);
  while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}

void note_release(void* p) {
  if (p != nullptr) g_in_use -= malloc_usable_size(p);
}

}  // namespace

// Counted at the C library's entry points, under operator new and beside
// it: the TOML reader grows its arrays with realloc.
// NOLINTBEGIN(bugprone-reserved-identifier): glibc's own allocator entry points
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t size) {
  void* p = __libc_malloc(size);
  note_allocation(p);
  return p;
}
void* calloc(size_t count, size_t size) {
  void* p = __libc_calloc(count, size);
  note_allocation(p);
  return p;
}
void* realloc(void* old, size_t size) {
  const size_t before = old == nullptr ? 0 : malloc_usable_size(old);
  void* p = __libc_realloc(old, size);
  if (p != nullptr || size == 0) g_in_use -= before;
  note_allocation(p);
  return p;
}
void* aligned_alloc(size_t alignment, size_t size) {
  void* p = __libc_memalign(alignment, size);
  note_allocation(p);
  return p;
}
void* memalign(size_t alignment, size_t size) { return aligned_alloc(alignment, size); }
int posix_memalign(void** out, size_t alignment, size_t size) {
  void* p = aligned_alloc(alignment, size);
  if (p == nullptr) return ENOMEM;
  *out = p;
  return 0;
}
void free(void* p) {
  note_release(p);
  __libc_free(p);
}
}
// NOLINTEND(bugprone-reserved-identifier)

namespace {

constexpr int kPackages = 10'000;

// A file as a user might grow it: the four lists, one name per line, with
// names of varied length, all different.
std::string generate_config(int packages) {
  static constexpr const char* kVendors[] = {"com.android", "com.google.android", "org.mozilla",
                                             "com.tencent", "tv.danmaku",         "com.miHoYo"};
  static constexpr struct {
    const char* table;
    int share;  // of kPackages
  } kLists[] = {{"powersave", 10}, {"balance", 30}, {"performance", 40}, {"fast", 20}};
  std::string text = "# generated\n[global]\nonscreen_mode = \"balance\"\noffscreen_mode = \"powersave\"\n";
  int n = 0;
  for (const auto& list : kLists) {
    text += "\n[";
    text += list.table;
    text += "]\nlist = [\n";
    for (int i = 0; i < packages * list.share / 100; ++i, ++n) {
      text += "  \"";
      text += kVendors[n % 6];
      text += ".package";
      text += std::to_string(static_cast<long long>(n) * 7919 % 1'000'000);
      text += "\",\n";
    }
    text += "]\n";
  }
  return text;
}

const std::string& config_text(int packages = kPackages) {
  static std::map<int, std::string> texts;
  auto [at, inserted] = texts.try_emplace(packages);
  if (inserted) at->second = generate_config(packages);
  return at->second;
}

struct Footprint {
  size_t peak = 0;
  size_t retained = 0;
};

// Memory outside the heap that a result holds: our package table's own
// mappings, there at the peak (the end of the parse) and after it.
size_t mapped_bytes(const quillon::Result<quillon::Config>& config) {
  return config ? config->app_modes.mapped_bytes() : 0;
}
template <class Result>
size_t mapped_bytes(const Result&) {
  return 0;
}

template <class Parse>
Footprint measure(Parse parse) {
  size_t before = g_in_use.load();
  g_peak = before;
  auto result = parse();
  const size_t mapped = mapped_bytes(result);
  Footprint footprint{g_peak.load() - before + mapped, g_in_use.load() - before + mapped};
  benchmark::DoNotOptimize(result);
  return footprint;
}

void report(benchmark::State& state, Footprint footprint, bool with_budget, int packages = kPackages) {
  const double text = static_cast<double>(config_text(packages).size());
  state.counters["text_bytes"] = text;
  state.counters["peak_bytes"] = static_cast<double>(footprint.peak);
  state.counters["table_bytes"] = static_cast<double>(footprint.retained);
  if (with_budget) {
    // Below 1 is within the budget.
    state.counters["peak/budget"] =
        static_cast<double>(footprint.peak) / (2 * text + static_cast<double>(footprint.retained));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(config_text(packages).size()));
  state.counters["table_bytes/package"] = static_cast<double>(footprint.retained) / packages;
  state.counters["time/package"] = benchmark::Counter(
      packages, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The argument is the number of package names.
void BM_quillon_parse_config(benchmark::State& state) {
  const int packages = static_cast<int>(state.range(0));
  const std::string& text = config_text(packages);
  for (auto _ : state) {
    {
      auto config = quillon::parse_config(text);
      if (!config || config->app_modes.size() != static_cast<size_t>(packages))
        state.SkipWithError("bad parse");
      benchmark::DoNotOptimize(config);
    }
    quillon::return_free_heap();
  }
  report(state, measure([&] { return quillon::parse_config(text); }), true, packages);
}
BENCHMARK(BM_quillon_parse_config)
    ->Arg(1'000)
    ->Arg(kPackages)
    ->Arg(100'000)
    ->Arg(300'000)
    ->Unit(benchmark::kMicrosecond);

// The TOML reader alone: what parse_config costs beyond it is the schema
// and the package table.
void BM_quillon_toml_document(benchmark::State& state) {
  const int packages = static_cast<int>(state.range(0));
  const std::string& text = config_text(packages);
  for (auto _ : state) {
    {
      auto doc = quillon::toml::parse(text);
      benchmark::DoNotOptimize(doc);
    }
    quillon::return_free_heap();
  }
  report(state, measure([&] { return quillon::toml::parse(text); }), false, packages);
}
BENCHMARK(BM_quillon_toml_document)->Arg(1'000)->Arg(kPackages)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// toml++ to the same Config, so that both columns do the same work.
quillon::Config tomlplusplus_config(const std::string& text) {
  ::toml::table table = ::toml::parse(text);
  quillon::Config config;
  auto modes = [](std::string_view name) { return *quillon::mode_from_name(name); };
  config.onscreen_mode = modes(table["global"]["onscreen_mode"].value_or(std::string_view{}));
  config.offscreen_mode = modes(table["global"]["offscreen_mode"].value_or(std::string_view{}));
  const std::pair<const char*, quillon::Mode> lists[] = {{"powersave", quillon::Mode::powersave},
                                                         {"balance", quillon::Mode::balance},
                                                         {"performance", quillon::Mode::performance},
                                                         {"fast", quillon::Mode::fast}};
  for (const auto& [name, mode] : lists) {
    if (const ::toml::array* list = table[name]["list"].as_array()) {
      for (const ::toml::node& item : *list) {
        if (auto package = item.value<std::string_view>()) {
          config.app_modes.insert_or_assign(std::string(*package), mode);
        }
      }
    }
  }
  return config;
}

void BM_tomlplusplus_parse_config(benchmark::State& state) {
  const std::string& text = config_text();
  for (auto _ : state) {
    auto config = tomlplusplus_config(text);
    benchmark::DoNotOptimize(config);
  }
  report(state, measure([&] { return tomlplusplus_config(text); }), false);
}
BENCHMARK(BM_tomlplusplus_parse_config)->Unit(benchmark::kMicrosecond);

void BM_tomlplusplus_document(benchmark::State& state) {
  const std::string& text = config_text();
  for (auto _ : state) {
    auto table = ::toml::parse(text);
    benchmark::DoNotOptimize(table);
  }
  report(state, measure([&] { return ::toml::parse(text); }), false);
}
BENCHMARK(BM_tomlplusplus_document)->Unit(benchmark::kMicrosecond);

}  // namespace

// Memory as the daemon has it: its allocator set up as in the daemon, and
// the free heap given back after each parse as the daemon does after each
// load. Every size then pays for the pages it touches, as a reload does;
// without it a small file would be parsed again and again in the same warm
// heap, and a large one (whose blocks are mapped afresh) would not.
int main(int argc, char** argv) {
  quillon::set_up_allocator();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
