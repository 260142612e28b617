# Quick start: `make run` plays, `make test` runs the tests. Both install what is missing first.
JOBS ?= $(shell nproc)
PRESET ?= release

.PHONY: deps build run test asan-test check-content bench fuzz format clean

deps:
	@tools/install-deps

build: deps
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET) -j $(JOBS)

run: build
	@build/$(PRESET)/burglar

test: build
	@ctest --preset $(PRESET) -j $(JOBS)

asan-test: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@ctest --preset asan -j $(JOBS)

check-content: build
	@build/$(PRESET)/burglar check-content

bench: build
	@for b in build/$(PRESET)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done; true

# libFuzzer targets (clang build in build/fuzz), each for FUZZ_SECONDS; see fuzz/run.
FUZZ_SECONDS ?= 60
fuzz: deps
	@FUZZ_SECONDS=$(FUZZ_SECONDS) fuzz/run

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	@rm -rf build
