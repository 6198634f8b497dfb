# The two commands a newcomer needs: `make run` and `make test`.
MAKEFLAGS += --no-print-directory
# Both install what is missing (Debian packages), configure and build.

BUILD   ?= build
JOBS    ?= 2
BUILD_TYPE ?= RelWithDebInfo

.PHONY: all deps configure build run test bench clean install uninstall package

all: build

deps:
	@bash scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

run: build
	./$(BUILD)/lumbo-timer

test: build
	@bash scripts/run-tests $(BUILD)

bench: deps
	@cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build-release -j$(JOBS)
	@bash scripts/run-bench build-release

# Per-user install under ${XDG_DATA_HOME:-~/.local/share}; no root needed.
# DESTDIR stages it elsewhere; `make uninstall PURGE=1` also removes options.ini.
install: build
	@DESTDIR="$(DESTDIR)" bash packaging/install-user $(BUILD)

uninstall:
	@DESTDIR="$(DESTDIR)" PURGE="$(PURGE)" bash packaging/uninstall-user

# A portable tarball of the program folder, in $(BUILD)/packages/.
package: build
	@cmake --build $(BUILD) --target package

clean:
	rm -rf $(BUILD) build-release
