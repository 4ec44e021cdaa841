# The two set-up commands: `make run` boots the simulated router, `make test` runs every test.
BUILD   ?= build
JOBS    ?= $(shell nproc)
# Board tests at once. They mostly wait on their boards, but more than one per
# core makes the timing-bound ones (stops under load, a set racing its network
# restart) fail now and then.
TEST_JOBS ?= $(JOBS)
PYTHON  ?= /usr/bin/python3
CMAKE_FLAGS ?=
# The big-endian MIPS cross build and the sysroot of its libraries (inside the
# repository or the build tree, where the simulated board shows them).
MIPS_BUILD   ?= build-mips
MIPS_SYSROOT ?= build-mips-sysroot
MIPS_FIRMWARE_BUILD ?= build-mips-firmware
DESTDIR ?=

.PHONY: run test test-plain test-asan deps build asan clean bench sizes mips mips-firmware test-mips test-mips-ci \
  install fuzz audit test-platform

# The board and the tests take programs from the build tree named here.
export NEX_BUILD := $(abspath $(BUILD))

run: build
	sim/board run

# Every test twice: on the normal build, then on the AddressSanitizer +
# UndefinedBehaviorSanitizer build (daemons and tools in the boards included).
# The browser tests (test_ui*.py) run once, on the normal build: they drive the
# handlers that the board tests of port 81 also run under the sanitizers, and
# they are the slowest part of the suite.
test: test-plain test-asan

test-plain: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(PYTHON) -m pytest -q -p no:cacheprovider --durations=25 -n $(TEST_JOBS) tests/board

test-asan: asan
	cd build-asan && NEX_BUILD=$(abspath build-asan) ctest --output-on-failure -j $(JOBS)
	NEX_BUILD=$(abspath build-asan) $(PYTHON) -m pytest -q -p no:cacheprovider -n $(TEST_JOBS) \
	  --ignore-glob='*/test_ui*.py' tests/board

# The benchmark table (bench/results.md); not part of `make test`.
bench: build
	bench/bench.sh $(BUILD)

# Stripped sizes of the shipped files and the runtime they load: host, MIPS
# and the MIPS firmware build (whichever builds exist), without the rest of
# the benchmark.
sizes:
	bench/sizes.sh $(BUILD) $(MIPS_BUILD) $(MIPS_FIRMWARE_BUILD)

deps:
	@scripts/deps.sh

# Lighthouse on every page of the web interface at phone and desktop settings: a
# table of the four scores per page; fails below the targets (performance 95,
# accessibility and best practices 100). Not part of `make test`.
audit: build
	tests/ui-audit/audit.sh

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# Sanitizer build of everything.
asan: deps
	cmake -S . -B build-asan -DNEX_SANITIZE=ON >/dev/null
	cmake --build build-asan -j $(JOBS)

# Cross build for the router's processor (32-bit big-endian MIPS): json-c,
# zlib, libcrypt and GoogleTest from Debian's sources into $(MIPS_SYSROOT)
# (once), then everything with Debian's cross compiler.
mips: deps
	scripts/mips-sysroot.sh $(MIPS_SYSROOT)
	NEX_MIPS_SYSROOT=$(abspath $(MIPS_SYSROOT))/root cmake -S . -B $(MIPS_BUILD) \
	  -DCMAKE_TOOLCHAIN_FILE=$(abspath cmake/mips-linux-gnu.cmake) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(MIPS_BUILD) -j $(JOBS)

# The MIPS deliverables as the firmware recipe builds them (no tests; the C++
# runtime linked into each file), for `make sizes`.
mips-firmware: deps
	scripts/mips-sysroot.sh $(MIPS_SYSROOT)
	NEX_MIPS_SYSROOT=$(abspath $(MIPS_SYSROOT))/root cmake -S . -B $(MIPS_FIRMWARE_BUILD) \
	  -DCMAKE_TOOLCHAIN_FILE=$(abspath cmake/mips-linux-gnu.cmake) -DBUILD_TESTING=OFF \
	  -DNEX_STATIC_CXX_RUNTIME=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build $(MIPS_FIRMWARE_BUILD) -j $(JOBS)

# The MIPS build's tests under qemu-mips user emulation: every unit and in-board
# test, and the black-box board tests named in MIPS_BOARD_TESTS: all of them
# but four that cannot work through the emulator: two kill `uci commit` at each
# of its system calls (strace sees the emulator's calls, not the program's),
# one starts webapid with 4 descriptors (too few for the emulator itself), one
# speeds up webapid's monotonic clock with faketime (the 32-bit build's
# 64-bit-time clock_gettime is not one that libfaketime replaces).
MIPS_BOARD_TESTS ?= tests/board \
  --deselect tests/board/product/test_uci.py::test_commit_killed_at_any_call_leaves_old_or_new_state \
  --deselect tests/board/product/test_uci.py::test_next_commit_removes_what_a_killed_commit_left \
  --deselect tests/board/product/test_webapid.py::test_daemon_without_an_event_set_says_so_before_detaching \
  --deselect tests/board/product/test_webapid.py::test_wrong_passwords_lock_the_address_until_the_lockout_passes
test-mips: mips
	cd $(MIPS_BUILD) && NEX_BUILD=$(abspath $(MIPS_BUILD)) ctest --output-on-failure -j $(JOBS)
	NEX_BUILD=$(abspath $(MIPS_BUILD)) $(PYTHON) -m pytest -q -p no:cacheprovider -n $(JOBS) $(MIPS_BOARD_TESTS)

# What CI runs on the MIPS build after `make test`, within its own time budget:
# all of CTest (every unit test, among them every byte layout the two builds
# could disagree on: gzip trailer, CRC, flash images, MAC bytes; the in-board
# tests, among them the message queue's structure; the libraries' exports and
# the install layout) and the board tests of sysctld's actions, macwriter,
# nvtool, uci and webapid's basics. Nothing in it depends on timing. The
# whole MIPS build is built: leaving out the few targets this does not run
# saves little and would let them stop compiling for MIPS unnoticed.
WEBAPID_BASICS := get_query_is_answered_with_envelope_in_order undispatchable_envelopes \
  study_url_var_is_wrapped body_overrides_query post_waits_for_announced_body \
  refused_requests_get_no_reply gzip_reply_decompresses_to_the_plain_text \
  protected_page_before_and_after_login plain_password_is_hashed_at_first_login_and_stays_valid \
  login_missing_parameters_and_language main_members_in_order_with_and_without_5g host_list \
  second_daemon_reports_the_taken_port writes_from_another_site_change_nothing
MIPS_CI_BOARD_TESTS := tests/board/product/test_sysctld.py tests/board/product/test_macwriter.py \
  tests/board/product/test_nvtool.py tests/board/product/test_uci.py \
  $(addprefix tests/board/product/test_webapid.py::test_,$(WEBAPID_BASICS)) \
  --deselect tests/board/product/test_uci.py::test_commit_killed_at_any_call_leaves_old_or_new_state \
  --deselect tests/board/product/test_uci.py::test_next_commit_removes_what_a_killed_commit_left
test-mips-ci: mips
	cd $(MIPS_BUILD) && NEX_BUILD=$(abspath $(MIPS_BUILD)) ctest --output-on-failure -j $(JOBS)
	NEX_BUILD=$(abspath $(MIPS_BUILD)) $(PYTHON) -m pytest -q -p no:cacheprovider -n $(JOBS) $(MIPS_CI_BOARD_TESTS)

# The firmware build (-DNEX_PLATFORM_UCI=ON) on the platform's own UCI store,
# built from the archives in ../shared/platform (skipped without them): our
# `uci` compared with the platform's on generated cases, then the board tests
# of the pages, webapid, nvtool, sysctld and the network with the platform's
# library and command in the board (scripts/test-platform.sh).
test-platform: build
	JOBS=$(JOBS) TEST_JOBS=$(TEST_JOBS) PYTHON=$(PYTHON) scripts/test-platform.sh

# The firmware's files under DESTDIR (see cmake/Install.cmake).
install: build
	DESTDIR=$(DESTDIR) cmake --install $(BUILD)


# libFuzzer targets (fuzz/) built with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz, each run for FUZZ_SECONDS; fails on
# any finding. Not part of `make test`.
# Then our `uci` against the platform's on UCI_DIFF_CASES generated cases
# (where ../shared/platform is present).
FUZZ_SECONDS ?= 60
UCI_DIFF_CASES ?= 50000
fuzz: build
	@scripts/deps.sh fuzz
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DNEX_FUZZ=ON >/dev/null
	cmake --build build-fuzz -j $(JOBS)
	scripts/fuzz.sh build-fuzz $(FUZZ_SECONDS)
	NEX_UCI_DIFF_CASES=$(UCI_DIFF_CASES) PYTHON=$(PYTHON) scripts/test-platform.sh diff

clean:
	rm -rf $(BUILD) build-asan build-fuzz $(MIPS_BUILD) $(MIPS_FIRMWARE_BUILD) build-platform
