# A thin layer over CMake: `make demo` runs the main job, `make check` builds and runs every test.
BUILD     ?= build
BUILD_SAN ?= build-sanitize
JOBS      ?= $(shell nproc)
FUZZ_SECONDS ?= 30
# CMake's own make runs inside this one; its "Entering directory" lines say nothing here.
MAKEFLAGS += --no-print-directory

.PHONY: deps configure build demo gui check test test-sanitized fuzz package clean

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The main job: "Hello, world" in Tellora's voice, written to hello.wav and played when there is a
# sound device. Only the command and its voice are built, and the build's messages go to a log,
# so that what shows is the codes, the file and whether it played (or why not).
demo: configure
	@echo "Building the command tellora and its voice in $(BUILD)/ (log: $(BUILD)/demo-build.log)"
	@cmake --build $(BUILD) -j $(JOBS) --target tellora tellora_phonemes >$(BUILD)/demo-build.log 2>&1 \
	  || { tail -n 30 $(BUILD)/demo-build.log; echo "The build failed; see $(BUILD)/demo-build.log" >&2; exit 1; }
	@$(BUILD)/cli/tellora hex "Hello, world"
	@$(BUILD)/cli/tellora wav --phonemes $(BUILD)/phonemes -o hello.wav "Hello, world"
	@echo "Wrote hello.wav ($$(stat -c %s hello.wav) bytes)"
	@if reason=$$($(BUILD)/cli/tellora say --phonemes $(BUILD)/phonemes "Hello, world" 2>&1); then \
	  echo "Played it on the sound device."; else echo "Not played: $${reason#tellora: }"; fi

# The window, with the voice of this build.
gui: build
	@TELLORA_PHONEMES=$(BUILD)/phonemes $(BUILD)/app/tellora-gui

# Every test, then every test once more under AddressSanitizer and UndefinedBehaviorSanitizer,
# then each fuzzer for a short while.
check: test test-sanitized fuzz

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-sanitized: deps
	@cmake -S . -B $(BUILD_SAN) -DCMAKE_BUILD_TYPE=Debug -DTELLORA_SANITIZE=address,undefined >/dev/null
	@cmake --build $(BUILD_SAN) -j $(JOBS)
	@cd $(BUILD_SAN) && ctest --output-on-failure -j $(JOBS)

fuzz: deps
	@fuzz/run.sh $(FUZZ_SECONDS)

# The Debian packages, in build-package/: dpkg-buildpackage (debhelper) on a copy of the sources,
# so that nothing it leaves behind lands in the source tree. The log is build-package/build.log.
package: deps
	@rm -rf build-package && mkdir -p build-package/source
	@tar -c --exclude='./build*' --exclude=./.git --exclude=./hello.wav . | tar -x -C build-package/source
	@echo "Building the Debian packages in build-package/ (log: build-package/build.log)"
	@cd build-package/source && dpkg-buildpackage -b -us -uc -j$(JOBS) >../build.log 2>&1 \
	  || { tail -n 40 ../build.log; echo "The packages failed to build; see build-package/build.log" >&2; exit 1; }
	@rm -rf build-package/source
	@ls build-package/*.deb

clean:
	rm -rf $(BUILD) $(BUILD_SAN) build-fuzz build-package
