# The two commands of the README: `make run` and `make test`.
BUILD ?= build
CMAKE_FLAGS ?=
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60

.PHONY: all deps configure build test run sanitize fuzz bench clean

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

# The whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer;
# SANITIZE_CXX=clang++ builds it with clang (as CI does).
SANITIZE_CXX ?=
SANITIZE_BUILD ?= build-sanitize$(if $(SANITIZE_CXX),-$(SANITIZE_CXX))
sanitize:
	@LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  $(MAKE) --no-print-directory test BUILD=$(SANITIZE_BUILD) \
	  CMAKE_FLAGS="-DNORVANE_SANITIZE=ON $(if $(SANITIZE_CXX),-DCMAKE_CXX_COMPILER=$(SANITIZE_CXX))"

# Every fuzz target, instrumented whole with clang's libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer, side by side for FUZZ_SECONDS each.
fuzz:
	@tools/ensure-deps clang
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DNORVANE_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) --target fuzz_programs
	@FUZZ_SECONDS=$(FUZZ_SECONDS) tools/run-fuzz $(FUZZ_BUILD)

bench: build
	@tools/run-benchmarks $(BUILD)

clean:
	rm -rf $(BUILD) build-sanitize build-sanitize-clang++ $(FUZZ_BUILD)
