# A thin layer over CMake: `make demo` runs the main job, `make check` builds and runs every test.
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: deps configure build demo check clean

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

demo: build
	@$(BUILD)/cli/tellora hex "Hello, world"

check: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
