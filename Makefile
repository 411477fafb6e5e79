# The two commands of the README: `make run` and `make test`; and
# `make install`, `make uninstall`.
BUILD ?= build
CMAKE_FLAGS ?=
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60

# make install: the editor keeps its configuration beside its own
# executable, so the programs and the help file go into the gateway's
# directory, and $(PREFIX)/bin holds links to them.
PREFIX ?= /usr/local
GATEWAY_DIR ?= /srv/norvane
DESTDIR ?=
PROGRAMS = norvcfg kestrel
MAN_PAGES = norvcfg.1 kestrel.1
MAN_DIR = $(PREFIX)/share/man/man1

.PHONY: all deps configure build programs test run sanitize tsan fuzz bench clean install uninstall deb

all: build

deps:
	@tools/ensure-deps

# A build directory is configured once, when it has no build file yet; from
# then on its build reruns cmake by itself whenever a CMakeLists.txt changes.
# `make configure` configures $(BUILD) again, with the CMAKE_FLAGS given.
# DEPS names the groups of tools/ensure-deps that a build directory needs
# (none: the build and the suite).
DEPS ?=
%/build.ninja:
	@tools/ensure-deps $(DEPS)
	@cmake -S . -B $* -G Ninja $(CMAKE_FLAGS) >/dev/null

configure:
	@$(MAKE) --no-print-directory --always-make $(BUILD)/build.ninja

# Everything, the tests included. A build directory that `make programs`
# configured without them gets them here, and what it built stays built.
build: $(BUILD)/build.ninja
	@if grep -q '^NORVANE_TESTS:BOOL=OFF' $(BUILD)/CMakeCache.txt; then \
	  tools/ensure-deps $(DEPS) && cmake -S . -B $(BUILD) -DNORVANE_TESTS=ON >/dev/null; fi
	@cmake --build $(BUILD)

# The two programs and the help file, all that `make run` and `make install`
# need: a new build directory gets only the `run` group and no tests.
RUN_TARGETS = norvcfg kestrel norvcfg_help
programs: DEPS = run
programs: CMAKE_FLAGS += -DNORVANE_TESTS=OFF
programs: $(BUILD)/build.ninja
	@cmake --build $(BUILD) --target $(RUN_TARGETS)

# The tests mostly wait (for a program in tmux, a pause, a file another
# process holds) rather than compute: as many run at once as the machine has
# cores, and never fewer than 8. TEST_JOBS=1 runs them one after another.
TEST_JOBS ?= $(shell n=$$(nproc 2>/dev/null || echo 1); [ "$$n" -lt 8 ] && n=8; echo $$n)
CTEST = ctest --output-on-failure -j$(TEST_JOBS)

test: build
	@$(CTEST) --test-dir $(BUILD)

run: programs
	@tools/run-demo $(BUILD)

# The whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer;
# SANITIZE_CXX=clang++ builds it with clang (as CI does).
SANITIZE_CXX ?=
SANITIZE_BUILD ?= build-sanitize$(if $(SANITIZE_CXX),-$(SANITIZE_CXX))
sanitize:
	@LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  $(MAKE) --no-print-directory test BUILD=$(SANITIZE_BUILD) \
	  CMAKE_FLAGS="-DNORVANE_SANITIZE=ON $(if $(SANITIZE_CXX),-DCMAKE_CXX_COMPILER=$(SANITIZE_CXX))"

# kestrel's tests under ThreadSanitizer (clang): only kestrel and its tests
# are built there, the one program with threads.
TSAN_BUILD ?= build-tsan
$(TSAN_BUILD)/build.ninja: DEPS = clang
$(TSAN_BUILD)/build.ninja: CMAKE_FLAGS = -DCMAKE_CXX_COMPILER=clang++ -DNORVANE_TSAN=ON
tsan: $(TSAN_BUILD)/build.ninja
	@cmake --build $(TSAN_BUILD) --target kestrel_tests
	@TSAN_OPTIONS=halt_on_error=1 $(CTEST) --test-dir $(TSAN_BUILD) -L kestrel

# Every fuzz target, instrumented whole with clang's libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer, side by side for FUZZ_SECONDS each.
$(FUZZ_BUILD)/build.ninja: DEPS = clang
$(FUZZ_BUILD)/build.ninja: CMAKE_FLAGS = -DCMAKE_CXX_COMPILER=clang++ -DNORVANE_FUZZ=ON
fuzz: $(FUZZ_BUILD)/build.ninja
	@cmake --build $(FUZZ_BUILD) --target fuzz_programs
	@FUZZ_SECONDS=$(FUZZ_SECONDS) tools/run-fuzz $(FUZZ_BUILD)

bench: build
	@tools/run-benchmarks $(BUILD)

# The Debian package, built from a copy of the tree in $(DEB_BUILD) and
# checked by lintian; norvane-setup_<version>_<arch>.deb lands here.
DEB_BUILD ?= build-deb
deb:
	@tools/ensure-deps deb
	@tools/make-deb $(DEB_BUILD)

clean:
	rm -rf $(BUILD) build-sanitize build-sanitize-clang++ $(TSAN_BUILD) $(FUZZ_BUILD) $(DEB_BUILD)

# The programs are installed stripped; the build keeps its debugging data.
install: programs
	install -d $(DESTDIR)$(GATEWAY_DIR) $(DESTDIR)$(PREFIX)/bin $(DESTDIR)$(MAN_DIR)
	install -s -m 755 $(addprefix $(BUILD)/bin/,$(PROGRAMS)) $(DESTDIR)$(GATEWAY_DIR)/
	install -m 644 $(BUILD)/bin/NORVCFG.HLP $(DESTDIR)$(GATEWAY_DIR)/
	for p in $(PROGRAMS); do ln -sfn $(GATEWAY_DIR)/$$p $(DESTDIR)$(PREFIX)/bin/$$p || exit 1; done
	install -m 644 $(addprefix man/,$(MAN_PAGES)) $(DESTDIR)$(MAN_DIR)/

# What install put there, and nothing else: a NORVANE.CFG, its backups and
# the gateway's own files stay, and so does the directory that holds them.
# A program of that name in $(PREFIX)/bin that is not our link stays.
uninstall:
	for p in $(PROGRAMS); do link=$(DESTDIR)$(PREFIX)/bin/$$p; \
	  if [ -L "$$link" ] && [ "$$(readlink "$$link")" = "$(GATEWAY_DIR)/$$p" ]; then rm -f "$$link"; \
	  elif [ -e "$$link" ]; then echo "Kept $$link: it is not the link install made."; fi; \
	done
	rm -f $(addprefix $(DESTDIR)$(MAN_DIR)/,$(MAN_PAGES))
	rm -f $(addprefix $(DESTDIR)$(GATEWAY_DIR)/,$(PROGRAMS) NORVCFG.HLP)
	@rmdir $(DESTDIR)$(GATEWAY_DIR) 2>/dev/null || \
	  echo "Kept $(DESTDIR)$(GATEWAY_DIR): it holds files that install did not put there."
