# The two commands of the README:  make run  and  make test.
.PHONY: run test build deps package bench asan fuzz format tidy clean

PRESET ?= dev
JOBS ?= $(shell nproc)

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
	@ctest --preset $(PRESET)

# Builds the Debian package build/$(PRESET)/korvane_<version>_<arch>.deb.
package: build
	@cd build/$(PRESET) && cpack -G DEB >/dev/null
	@ls build/$(PRESET)/korvane_*.deb

asan:
	@$(MAKE) test PRESET=asan

bench: deps
	@cmake --preset bench >/dev/null
	@cmake --build --preset bench -j $(JOBS)
	@for b in build/bench/bin/bench_*; do $$b; done

fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

tidy: build
	@git ls-files 'src/*.cpp' | xargs clang-tidy -p build/$(PRESET) --quiet

clean:
	@rm -rf build
