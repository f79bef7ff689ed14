# Front door of the project. `make test` is the one test command.
PRESET ?= dev
PACE ?= 1
BUILD_DIR = build/$(PRESET)

.PHONY: all bootstrap configure build test bench demo clean

all: build

bootstrap:
	@scripts/bootstrap.sh

configure: bootstrap
	@cmake --preset $(PRESET)

build: configure
	@cmake --build --preset $(PRESET)

test: build
	@ctest --preset $(PRESET)

bench: PRESET = release
bench: build
	@$(BUILD_DIR)/bench/cpe_bench

demo: build
	@PACE=$(PACE) BUILD_DIR=$(BUILD_DIR) scripts/demo.sh

clean:
	rm -rf build
