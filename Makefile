# Thin wrapper over CMake: `make run` builds and launches KESTORA, `make install` installs it,
# `make test` builds and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# The program alone, optimised and without the test suite, for `make run` and `make install`.
PROGRAM_BUILD ?= build-release
PREFIX ?= /usr/local

.PHONY: all build program run install test bench clean test-sanitize fuzz-build fuzz format format-check

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

$(PROGRAM_BUILD)/CMakeCache.txt:
	cmake -S . -B $(PROGRAM_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF $(CMAKE_FLAGS)

program: $(PROGRAM_BUILD)/CMakeCache.txt
	cmake --build $(PROGRAM_BUILD) -j $(JOBS) --target kestora

run: program
	./$(PROGRAM_BUILD)/kestora

install: program
	cmake --install $(PROGRAM_BUILD) --prefix $(PREFIX)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	./$(BUILD)/kestora_bench

clean:
	rm -rf $(BUILD) $(PROGRAM_BUILD)

# The whole test suite again under AddressSanitizer and UndefinedBehaviorSanitizer, in a build
# folder of its own: build-asan, or BUILD when it is given on the command line. Test programs
# that cannot run under the sanitizers are not built there (see the end of CMakeLists.txt).
SANITIZE_BUILD := $(if $(filter command line,$(origin BUILD)),$(BUILD),build-asan)
SANITIZE_OPTIONS := ASAN_OPTIONS=detect_stack_use_after_return=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The checks in a real terminal (tmux.*) test the program's own handling of fatal signals, so
# AddressSanitizer leaves those signals to it.
SANITIZE_SIGNAL_OPTIONS := ASAN_OPTIONS=detect_stack_use_after_return=1:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

test-sanitize:
	cmake -S . -B $(SANITIZE_BUILD) -DKESTORA_SANITIZE=ON -DKESTORA_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && $(SANITIZE_OPTIONS) ctest --output-on-failure -j $(JOBS) -E '_NOT_BUILT$$|^tmux[.]'
	cd $(SANITIZE_BUILD) && $(SANITIZE_SIGNAL_OPTIONS) ctest --output-on-failure -j $(JOBS) -R '^tmux[.]'

# libFuzzer targets (clang): `make fuzz TARGET=program_fuzz SECONDS=60` runs one of them with
# its seed corpus; fuzz-build only builds them (in build-fuzz).
TARGET ?= program_fuzz
SECONDS ?= 60

fuzz-build:
	fuzz/run.sh --build-only

fuzz:
	fuzz/run.sh $(TARGET) $(SECONDS)

# `make format` lays out every tracked C++ source by .clang-format; `make format-check` changes
# nothing and fails, naming the files, when any of them is laid out otherwise.
CLANG_FORMAT ?= clang-format
FORMAT_SOURCES = git ls-files -z -- '*.cpp' '*.h'

format:
	$(FORMAT_SOURCES) | xargs -0 $(CLANG_FORMAT) -i

format-check:
	@out=$$($(FORMAT_SOURCES) | xargs -0 $(CLANG_FORMAT) --dry-run -Werror 2>&1) && exit 0; \
	files=$$(printf '%s\n' "$$out" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u); \
	if [ -n "$$files" ]; then \
	  echo "Not laid out by .clang-format (make format lays them out):"; printf '  %s\n' $$files; \
	else printf '%s\n' "$$out"; fi; \
	exit 1
