# Every target installs what is missing first, so a fresh clone needs nothing else.
BUILD        ?= build
BUILD_SAN    ?= build-sanitize
BUILD_FUZZ   ?= build-fuzz
BUILD_BENCH  ?= build-bench
FUZZ_SECONDS ?= 60
JOBS         ?= $(shell nproc)
WERROR       ?= $(or $(VELMO_WERROR),OFF)

CONFIGURE = cmake -G Ninja -DVELMO_WERROR=$(WERROR)
# $(call configured,DIR,OPTIONS): configure DIR once; later builds reuse it.
configured = [ -f $(1)/build.ninja ] || $(CONFIGURE) -S . -B $(1) $(2)

.PHONY: deps build test test-sanitize bench fuzz run clean install package

deps:
	@scripts/install-deps

build: deps
	@$(call configured,$(BUILD),-DCMAKE_BUILD_TYPE=RelWithDebInfo)
	@cmake --build $(BUILD) -j $(JOBS)

# Tests keep the device's root folder inside the build, never in the user's home,
# and the default socket's folder too, never the user's (each test names a
# socket of its own; see VELMO_TEST_PROPERTIES for the guard); the faces' and
# the rates' caches as well.
TEST_ENV = mkdir -p -m 700 test-runtime test-cache && \
	CE_DEVICE_ROOT=$$PWD/test-device-root XDG_RUNTIME_DIR=$$PWD/test-runtime \
	XDG_CACHE_HOME=$$PWD/test-cache

test: build
	@cd $(BUILD) && $(TEST_ENV) ctest --output-on-failure -j $(JOBS)

test-sanitize: deps
	@$(call configured,$(BUILD_SAN),-DCMAKE_BUILD_TYPE=Debug -DVELMO_SANITIZE=ON)
	@cmake --build $(BUILD_SAN) -j $(JOBS)
	@cd $(BUILD_SAN) && $(TEST_ENV) ctest --output-on-failure -j $(JOBS)

bench: deps
	@$(call configured,$(BUILD_BENCH),-DCMAKE_BUILD_TYPE=Release)
	@cmake --build $(BUILD_BENCH) -j $(JOBS)
	@for b in $(BUILD_BENCH)/bench/bench_*; do echo "== $$b"; $$b; done

fuzz: deps
	@$(call configured,$(BUILD_FUZZ),-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMO_FUZZ=ON)
	@cmake --build $(BUILD_FUZZ) -j $(JOBS) --target fuzzers
	@for f in $(BUILD_FUZZ)/fuzz/fuzz_*; do \
	  name=$$(basename $$f); corpus=$(BUILD_FUZZ)/corpus/$$name; mkdir -p $$corpus; \
	  echo "== $$name for $(FUZZ_SECONDS) s"; \
	  $$f -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 $$corpus fuzz/corpus/$$name || exit 1; \
	done

# The device's Start menu gets a shortcut to this calculator (unless the person
# has one of that name), so it can be started again after the launcher's Exit.
run: build
	@scripts/start-menu-shortcut $(BUILD)/bin/Velmo || true
	@$(BUILD)/bin/Velmo

# The programs in PREFIX/libexec/velmo, their commands in PREFIX/bin, the manual
# pages, the desktop entry, the metadata and the icons (DESTDIR for staging).
PREFIX ?= /usr/local
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package, velmo_<version>_<arch>.deb in $(BUILD).
package: build
	@cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(BUILD_SAN) $(BUILD_FUZZ) $(BUILD_BENCH)
