# The two commands of the README: `make run` and `make test`.
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: all deps configure build test run sanitize bench clean

all: build

deps:
	@tools/ensure-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j2

run: build
	@tools/run-demo $(BUILD)

# The whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	@LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  $(MAKE) --no-print-directory test BUILD=build-sanitize CMAKE_FLAGS="-DNORVANE_SANITIZE=ON"

bench: build
	@tools/run-benchmarks $(BUILD)

clean:
	rm -rf $(BUILD) build-sanitize
