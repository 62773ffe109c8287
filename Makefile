# Two entry points for a fresh machine: `make check` builds and runs every
# test, `make demo` runs the daemon on a simulated device. Both install the
# Debian packages they lack when run as root, and otherwise print the
# apt-get line that would (scripts/install-packages.sh).
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all build check demo clean

all: build

build:
	@scripts/install-packages.sh build
	cmake -S . -B $(BUILD) -G Ninja -DQUILLON_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# The packaging tests unpack the module zip: it is built first (`make dist`)
# when the cross compilers are there or can be installed. Otherwise those
# tests skip, and the last line says why and what to install.
ZIP_SKIPPED = $(BUILD)/module-zip-skipped
check: build
	@if scripts/install-packages.sh webroot && command -v npm >/dev/null && [ ! -d node_modules/puppeteer-core ]; then \
	  npm ci --no-audit --no-fund; \
	fi
	@rm -f $(ZIP_SKIPPED)
	@if scripts/install-packages.sh android 2>$(ZIP_SKIPPED).why; then \
	  rm -f $(ZIP_SKIPPED).why; $(MAKE) --no-print-directory dist JOBS=$(JOBS); \
	else \
	  { echo "no cross compilers for the module zip"; cat $(ZIP_SKIPPED).why; } >$(ZIP_SKIPPED); \
	  rm -f $(ZIP_SKIPPED).why; \
	fi
	@status=0; ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) || status=$$?; \
	if [ -f $(ZIP_SKIPPED) ]; then \
	  echo; echo "Skipped: the packaging tests of the module zip:"; sed 's/^/  /' $(ZIP_SKIPPED); \
	fi; exit $$status

# The daemon on a simulated device (a private mount namespace, so root is
# needed), through a short scripted session, narrated as it happens.
demo: build
	$(BUILD)/tests/e2e/demo/quillon-demo $(BUILD)/quillon

clean:
	rm -rf $(BUILD)

# Android release: static, stripped arm64-v8a and armeabi-v7a binaries (the
# daemon and quillon-check) in out/android/, then the module zip in dist/.
# Both install the cross compilers, zip and file when run as root.
.PHONY: android dist
android:
	JOBS=$(JOBS) scripts/android-build.sh arm64-v8a armeabi-v7a

dist: android
	scripts/make-module-zip.sh

# Hardening: `make asan` runs the whole suite under AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan); `make fuzz FUZZ_SECONDS=600` runs
# every fuzz target for that long (build-fuzz). Both need clang-19.
FUZZ_SECONDS ?= 600
.PHONY: asan fuzz
asan:
	scripts/ci-hardening.sh asan

fuzz:
	fuzz/run.sh $(FUZZ_SECONDS)

# Lint: the layer check, clang-format-19 and clang-tidy-19 over src/, tests/, bench/ and
# fuzz/ (scripts/lint.sh, in build-lint); any new finding fails it.
.PHONY: lint
lint:
	JOBS=$(JOBS) scripts/lint.sh

# The full soak: 100,000 ticks of the daemon on the simulated device, both
# sessions side by side (about a quarter of an hour; root needed). `make
# check` runs a short form of it. `make tick-cost` measures a tick of the
# daemon against the floor of its system calls.
SOAK_TICKS ?= 100000
.PHONY: soak tick-cost
soak: build
	@pids=; for row in strict_and_pedestal lenient_no_pedestal; do \
	  QUILLON_SOAK_TICKS=$(SOAK_TICKS) $(BUILD)/tests/hardening/hardening_test \
	    --gtest_filter="*SoakTest*/$$row" & pids="$$pids $$!"; \
	done; status=0; for pid in $$pids; do wait $$pid || status=1; done; exit $$status

tick-cost: build
	bench/tick_cost/tick_cost.sh $(BUILD)
