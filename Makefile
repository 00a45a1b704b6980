# The two commands of the README:  make run  and  make test.  make ci runs every check CI runs.
.PHONY: run test build deps package bench asan core fuzz fuzz-seeds format format-check tidy ci clean

PRESET ?= dev
JOBS ?= $(shell nproc)
# Seconds each fuzz target runs in make fuzz-seeds.
FUZZ_SECONDS ?= 30

deps:
	@scripts/install-deps

build: deps
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET) -j $(JOBS)

# Builds and starts the program; without a display it says so and runs a command-line demo.
run: build
	@scripts/run-program build/$(PRESET)/bin

# Builds and runs every test (GUI tests on the offscreen platform).
test: build
	@ctest --preset $(PRESET) -j $(JOBS)

# Builds the Debian package build/$(PRESET)/korvane_<version>_<arch>.deb.
package: build
	@cd build/$(PRESET) && cpack -G DEB >/dev/null
	@ls build/$(PRESET)/korvane_*.deb

asan:
	@$(MAKE) test PRESET=asan

# The build without Qt: the core, the CLI and the tests that need no Qt.
core:
	@$(MAKE) test PRESET=core

bench: deps
	@cmake --preset bench >/dev/null
	@cmake --build --preset bench -j $(JOBS)
	@for b in build/bench/bin/bench_*; do $$b; done

fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)

# Each fuzz target for FUZZ_SECONDS on its seeds in fuzz/corpus/, one after the other; every target
# runs even when an earlier one found a fault (ninja -k 0), and the inputs are kept in build/fuzz/fuzz/crashes/.
fuzz-seeds: fuzz
	@cmake -DKORVANE_FUZZ_SECONDS=$(FUZZ_SECONDS) build/fuzz >/dev/null
	@cmake --build --preset fuzz --target fuzz-seeds -- -k 0

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check:
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

tidy: build
	@git ls-files 'src/*.cpp' | xargs -P $(JOBS) -n 4 clang-tidy -p build/$(PRESET) --quiet

# Every check of CI, stage by stage (scripts/ci); it names the stages that failed.
ci:
	@scripts/ci

clean:
	@rm -rf build
