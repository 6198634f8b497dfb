# The two commands a newcomer needs: `make run` and `make test`.
MAKEFLAGS += --no-print-directory
# Both install what is missing (Debian packages), configure and build: `make run`
# only what the program needs (scripts/packages-program.txt), `make test` the
# tests' packages as well (scripts/packages-tests.txt).

BUILD   ?= build
JOBS    ?= 2
BUILD_TYPE ?= RelWithDebInfo

.PHONY: format all deps deps-program configure configure-program build program run test bench clean install uninstall package deb fuzz test-sanitize test-tsan

all: build

deps-program:
	@bash scripts/install-deps program

deps:
	@bash scripts/install-deps program tests

# The program alone: no test or benchmark is configured, so none of their tools is needed.
configure-program: deps-program
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DLUMBO_TESTS=OFF >/dev/null

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DLUMBO_TESTS=ON >/dev/null

# The program and its sound module only: a newcomer's first `make run` is quick.
build: configure-program
	@cmake --build $(BUILD) -j$(JOBS) --target lumbo-timer lumbo-sound

run: build
	./$(BUILD)/lumbo-timer

# Everything, the test programs included.
test: configure
	@cmake --build $(BUILD) -j$(JOBS)
	@bash scripts/run-tests $(BUILD)

# Formats every C++ file as .clang-format says; make test fails on unformatted code.
format:
	@bash scripts/check-format --fix

# The whole test suite built with AddressSanitizer (with LeakSanitizer) and
# UndefinedBehaviorSanitizer; any report fails its test. Known leaks inside
# system libraries are listed in scripts/lsan.supp.
SANITIZE_FLAGS = -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
SANITIZE_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0

test-sanitize: deps
	@cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE_FLAGS)" >/dev/null
	@cmake --build build-sanitize -j$(JOBS)
	@$(SANITIZE_ENV) bash scripts/run-tests build-sanitize

# The expiry soak (tst_expirysoak: START -> expiry cycles through the real
# window, sound module and notification) built with ThreadSanitizer, to find
# races between the window's thread and the media and bus threads. GStreamer,
# PulseAudio, GLib and Qt are not instrumented; scripts/tsan.supp is where a
# report from their insides would be suppressed, with its reason. The test
# starts helper processes (the private bus, gdb) from a threaded process,
# which TSan allows with die_after_fork=0.
TSAN_FLAGS = -fsanitize=thread -fno-omit-frame-pointer
TSAN_CYCLES ?= 150

test-tsan: deps
	@cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="$(TSAN_FLAGS)" \
		-DCMAKE_EXE_LINKER_FLAGS="$(TSAN_FLAGS)" -DCMAKE_MODULE_LINKER_FLAGS="$(TSAN_FLAGS)" >/dev/null
	@cmake --build build-tsan -j$(JOBS) --target tst_expirysoak lumbo-sound
	@TSAN_OPTIONS="suppressions=$(CURDIR)/scripts/tsan.supp:halt_on_error=1:second_deadlock_stack=1:die_after_fork=0" \
		LUMBO_SOAK_CYCLES=$(TSAN_CYCLES) QT_QPA_PLATFORM=offscreen \
		bash scripts/with-test-services ctest --test-dir build-tsan --output-on-failure -R '^tst_expirysoak$$'

# libFuzzer targets (clang) for the options file, the integer syntax and the
# Info window's text, each run for FUZZ_SECONDS, one after another; see tests/fuzz/.
FUZZ_SECONDS ?= 60

fuzz:
	@bash scripts/install-deps program tests fuzz
	@cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DLUMBO_FUZZ=ON >/dev/null
	@cmake --build build-fuzz -j$(JOBS) --target fuzzers
	@bash scripts/run-fuzz build-fuzz $(FUZZ_SECONDS)

bench: deps
	@cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build-release -j$(JOBS)
	@bash scripts/run-bench build-release

# Per-user install under PREFIX (default ~/.local): the program folder in lib/lumbo-timer/,
# a link in bin/, the desktop entry, icons and metainfo in share/. No packages,
# no root: it builds with what is there (configuring the program alone if
# nothing is configured yet). PREFIX and DESTDIR reach the scripts through the
# environment, unexpanded, so a path may hold a '$'. DESTDIR stages it elsewhere. `make uninstall
# PURGE=1` also removes options.ini and its temporary copies.
program:
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DLUMBO_TESTS=OFF >/dev/null
	@cmake --build $(BUILD) -j$(JOBS) --target lumbo-timer lumbo-sound

install: program
	@bash packaging/install-user $(BUILD)

uninstall:
	@bash packaging/uninstall-user

# The Debian package, built as Debian builds its own (debian/), into $(BUILD)/deb/.
deb: deps
	@bash packaging/build-deb $(BUILD)/deb

# A portable tarball of the program folder, in $(BUILD)/packages/.
package: build
	@cmake --build $(BUILD) --target package

clean:
	rm -rf $(BUILD) build-release build-fuzz build-sanitize build-tsan
