# Front door of the project. `make test` is the one test command.
PRESET ?= dev
PACE ?= 1
BUILD_DIR = build/$(PRESET)

.PHONY: all bootstrap configure build test tidy thread-safety sanitize bench demo run screenshot fuzz package package-check install clean

all: build

bootstrap:
	@scripts/bootstrap.sh

configure: bootstrap
	@cmake --preset $(PRESET)

build: configure
	@cmake --build --preset $(PRESET)

test: build
	@ctest --preset $(PRESET)

# clang-tidy over src/ with .clang-tidy's checks; a warning fails.
tidy: build
	@scripts/tidy.sh

# Clang's thread-safety analysis over the front ends and their libraries; a finding fails.
thread-safety: bootstrap
	@cmake --preset clang && cmake --build --preset clang

# The whole suite under the address and undefined-behaviour sanitizers, then the threaded parts
# (the run, the command line, the window) under the thread sanitizer.
sanitize: bootstrap
	@cmake --preset asan && cmake --build --preset asan && ctest --preset asan
	@cmake --preset tsan && cmake --build --preset tsan --target run_tests cli_tests gui_tests
	@ctest --preset tsan

bench: PRESET = release
bench: build
	@$(BUILD_DIR)/bench/cpe_bench
	@$(BUILD_DIR)/bench/gui_startup
	@QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" $(BUILD_DIR)/bench/gui_startup
	@$(BUILD_DIR)/bench/library_load
	@$(BUILD_DIR)/bench/exec_overhead
	@$(BUILD_DIR)/bench/run_overhead
	@$(BUILD_DIR)/bench/batch_scaling
	@$(BUILD_DIR)/bench/check_scaling
	@$(BUILD_DIR)/bench/dump_export
	@$(BUILD_DIR)/bench/dump_diff
	@$(BUILD_DIR)/bench/history_bench
	@$(BUILD_DIR)/bench/before_dump
	@$(BUILD_DIR)/bench/dump_stage

# The operator window.
run: build
	@$(BUILD_DIR)/src/gui/cpe-configurator

# docs/screenshot.png: the window as it opens on a 1280 x 1024 screen, rendered by the program
# itself under Xvfb; docs/screenshot-1366x768.png: the same on a laptop's 1366 x 768 screen;
# docs/screenshot-run.png: the window at 1366 x 700 in the middle of a run against zyxel-emulator.
screenshot: build
	@mkdir -p docs
	@BUILD_DIR=$(BUILD_DIR) scripts/window-screenshot.sh 1280x1024 docs/screenshot.png
	@BUILD_DIR=$(BUILD_DIR) scripts/window-screenshot.sh 1366x768 docs/screenshot-1366x768.png
	@BUILD_DIR=$(BUILD_DIR) scripts/screenshot.sh docs/screenshot-run.png

demo: build
	@PACE=$(PACE) BUILD_DIR=$(BUILD_DIR) scripts/demo.sh

# Coverage-guided fuzzing (clang's libFuzzer with the address and undefined-behaviour
# sanitizers) of what the tool reads from outside; FUZZ_SECONDS per target, FUZZ_JOBS processes.
# Inputs that crash are kept under tests/fixtures/fuzz/<target>/ for `make test` to replay.
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 2
fuzz: bootstrap
	@cmake --preset fuzz
	@cmake --build --preset fuzz
	@FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(FUZZ_JOBS) scripts/fuzz.sh

# The Debian package build/release/cpe-configurator_VERSION_ARCH.deb (release preset, Debian's
# hardening flags, stripped binaries, dependencies from dpkg-shlibdeps).
package: PRESET = release
package: build
	@cd $(BUILD_DIR) && cpack -G DEB

# The package built and checked without changing the machine: unpacked into a temporary folder,
# each program's --version from there, the manual pages through man, lintian,
# desktop-file-validate and hardening-check.
package-check: PRESET = release
package-check: package
	@scripts/check_package.sh $(BUILD_DIR)

# The programs and their files under PREFIX (e.g. make install PREFIX=$$HOME/.local).
PREFIX ?= /usr/local
install: PRESET = release
install: build
	@cmake --install $(BUILD_DIR) --prefix "$(PREFIX)" --strip

clean:
	rm -rf build
