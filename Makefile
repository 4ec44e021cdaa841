# The two set-up commands: `make run` boots the simulated router, `make test` runs every test.
BUILD   ?= build
JOBS    ?= $(shell nproc)
PYTHON  ?= /usr/bin/python3
CMAKE_FLAGS ?=

.PHONY: run test test-plain test-asan deps build asan fuzz clean bench

# The board and the tests take programs from the build tree named here.
export NEX_BUILD := $(abspath $(BUILD))

run: build
	sim/board run

# Every test twice: on the normal build, then on the AddressSanitizer +
# UndefinedBehaviorSanitizer build (daemons and tools in the boards included).
test: test-plain test-asan

test-plain: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(PYTHON) -m pytest -q -p no:cacheprovider -n $(JOBS) tests/board

test-asan: asan
	cd build-asan && NEX_BUILD=$(abspath build-asan) ctest --output-on-failure -j $(JOBS)
	NEX_BUILD=$(abspath build-asan) $(PYTHON) -m pytest -q -p no:cacheprovider -n $(JOBS) tests/board

# The benchmark table (bench/results.md); not part of `make test`.
bench: build
	bench/bench.sh $(BUILD)

deps:
	@scripts/deps.sh

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# Sanitizer build of everything.
asan: deps
	cmake -S . -B build-asan -DNEX_SANITIZE=ON >/dev/null
	cmake --build build-asan -j $(JOBS)

# libFuzzer targets (fuzz/) built with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz, each run for FUZZ_SECONDS; fails on
# any finding. Not part of `make test`.
FUZZ_SECONDS ?= 60
fuzz:
	@scripts/deps.sh fuzz
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DNEX_FUZZ=ON >/dev/null
	cmake --build build-fuzz -j $(JOBS)
	scripts/fuzz.sh build-fuzz $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) build-asan build-fuzz
