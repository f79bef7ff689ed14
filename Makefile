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
	@$(BUILD_DIR)/bench/history_batch
	@$(BUILD_DIR)/bench/dump_stage

# The operator window.
run: build
	@$(BUILD_DIR)/src/gui/cpe-configurator

# screenshot.png: the window as it opens on a 1280 x 1024 screen, rendered by the program itself
# under Xvfb; screenshot-1366x768.png: the same on a laptop's 1366 x 768 screen;
# screenshot-run.png: the window at 1366 x 700 in the middle of a run against zyxel-emulator.
# They go to build/screenshots/; SCREENSHOT_DIR=docs replaces the README's pictures.
SCREENSHOT_DIR ?= build/screenshots
screenshot: configure
	@cmake --build --preset $(PRESET) --target cpe-configurator window-run-screenshot zyxel-emulator
	@mkdir -p $(SCREENSHOT_DIR)
	@BUILD_DIR=$(BUILD_DIR) scripts/window-screenshot.sh 1280x1024 $(SCREENSHOT_DIR)/screenshot.png
	@BUILD_DIR=$(BUILD_DIR) scripts/window-screenshot.sh 1366x768 $(SCREENSHOT_DIR)/screenshot-1366x768.png
	@BUILD_DIR=$(BUILD_DIR) scripts/screenshot.sh $(SCREENSHOT_DIR)/screenshot-run.png

# The programs the demo runs, not the tests.
demo: configure
	@cmake --build --preset $(PRESET) --target cpe-configure zyxel-emulator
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

# The Debian packages build/release/cpe-configure_VERSION_ARCH.deb, cpe-configurator_... and
# cpe-configurator-emulator_... (release preset, Debian's hardening flags, stripped binaries,
# dependencies from dpkg-shlibdeps), from the programs and their files alone: no test is built.
PACKAGED_TARGETS = cpe-configure cpe-configurator zyxel-emulator installed_documents
package: PRESET = release
package: configure
	@cmake --build --preset $(PRESET) --target $(PACKAGED_TARGETS)
	@cd $(BUILD_DIR) && cpack -G DEB

# The packages built and checked without changing the machine: each unpacked into a temporary
# folder, each program's --version from there, the manual pages through man, lintian,
# desktop-file-validate and hardening-check.
package-check: PRESET = release
package-check: package
	@scripts/check_package.sh $(BUILD_DIR)

# The programs and their files under PREFIX (e.g. make install PREFIX=$$HOME/.local).
PREFIX ?= /usr/local
install: PRESET = release
install: configure
	@cmake --build --preset $(PRESET) --target $(PACKAGED_TARGETS)
	@cmake --install $(BUILD_DIR) --prefix "$(PREFIX)" --strip

clean:
	rm -rf build
