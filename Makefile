# The two set-up commands: `make run` boots the simulated router, `make test` runs every test.
BUILD   ?= build
JOBS    ?= $(shell nproc)
PYTHON  ?= /usr/bin/python3
CMAKE_FLAGS ?=

.PHONY: run test deps build unit board-tests asan clean

# The board and the tests take programs from the build tree named here.
export NEX_BUILD := $(abspath $(BUILD))

run: build
	sim/board run

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(PYTHON) -m pytest -q -p no:cacheprovider -n $(JOBS) tests/board

deps:
	@scripts/deps.sh

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# Sanitizer build of everything, for local runs.
asan: deps
	cmake -S . -B build-asan -DNEX_SANITIZE=ON >/dev/null
	cmake --build build-asan -j $(JOBS)

clean:
	rm -rf $(BUILD) build-asan
