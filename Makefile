# Front door of the project. `make test` is the one test command.
PRESET ?= dev
BUILD_DIR := build/$(PRESET)

.PHONY: all bootstrap configure build test bench clean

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
	@$(BUILD_DIR)/bench/exec_overhead

clean:
	rm -rf build
