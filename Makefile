# Thin wrapper over CMake: `make run` builds and launches KESTORA, `make test` builds and runs
# every test, `make install` / `make uninstall` put the program in PREFIX and take it out again,
# `make package` makes its Debian package, `make web` the browser page build-web/kestora.html.
# Each first installs the Debian packages it needs
# (packaging/debian-packages, through packaging/deps.sh; DEPS=skip leaves that out).
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# The program alone, optimised and without the test suite, for `make run` and `make install`.
PROGRAM_BUILD ?= build-release
PREFIX ?= /usr/local

# CMake's progress only: the build's own makes would otherwise tell every folder they enter.
MAKEFLAGS += --no-print-directory
# A configure says only its warnings and errors (and that it is done), not each check it makes.
CONFIGURE = cmake --log-level=WARNING

.PHONY: all build program run install uninstall package deps deps-test deps-package deps-web web test bench \
	clean test-sanitize fuzz-build fuzz format format-check

all: build

deps:
	@packaging/deps.sh build
deps-test:
	@packaging/deps.sh build test
deps-package:
	@packaging/deps.sh build package

# A build folder counts as configured once the configure has generated its build system (every
# generator writes cmake_install.cmake then), not once CMakeCache.txt is there: a configure that
# stopped half-way leaves the cache behind, and the next `make run` must configure again.
$(BUILD)/cmake_install.cmake: | deps-test
	$(CONFIGURE) -S . -B $(BUILD) $(CMAKE_FLAGS)

build: $(BUILD)/cmake_install.cmake
	cmake --build $(BUILD) -j $(JOBS)

$(PROGRAM_BUILD)/cmake_install.cmake: | deps
	$(CONFIGURE) -S . -B $(PROGRAM_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF $(CMAKE_FLAGS)

program: $(PROGRAM_BUILD)/cmake_install.cmake
	cmake --build $(PROGRAM_BUILD) -j $(JOBS) --target kestora

run: program
	./$(PROGRAM_BUILD)/kestora

# What each install put where is kept beside the build (from CMake's install manifest), so that
# `make uninstall` with the same PREFIX (and DESTDIR) removes exactly those files.
# PREFIX reaches the commands through the environment, so that blanks and quotes in it stay part
# of the one path.
install uninstall: export KESTORA_PREFIX = $(PREFIX)
install: program
	cmake --install $(PROGRAM_BUILD) --prefix "$$KESTORA_PREFIX" --strip
	@packaging/install-record.sh add $(PROGRAM_BUILD)

uninstall:
	@packaging/install-record.sh remove $(PROGRAM_BUILD) "$$DESTDIR$$KESTORA_PREFIX"

# The Debian package kestora_VERSION_ARCH.deb, in PACKAGE_BUILD, checked by lintian where it is
# installed: the Release program again, in a folder of its own, as Debian links its libraries
# (terminfo, libpaper and zlib shared, not in the program).
PACKAGE_BUILD ?= build-package

# It is compiled and linked with Debian's hardening flags, as dpkg-buildflags gives them to
# every Debian package (CMake takes CXXFLAGS and LDFLAGS at the first configure).
$(PACKAGE_BUILD)/cmake_install.cmake: | deps-package
	@eval "$$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)" && \
	CXXFLAGS="$$CPPFLAGS $$CXXFLAGS" $(CONFIGURE) -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=Release \
	  -DBUILD_TESTING=OFF -DKESTORA_STATIC_LIBRARIES=OFF $(CMAKE_FLAGS)

package: $(PACKAGE_BUILD)/cmake_install.cmake
	@tests/run/build_brief.sh $(PACKAGE_BUILD) $(JOBS) --target kestora
	@packaging/make-package.sh $(PACKAGE_BUILD)

# The browser page, $(WEB_BUILD)/kestora.html, one file to open or serve (web/README.md):
# Debian's emscripten, and xterm.js and pako as web/package-lock.json locks them. Its linker
# runs on Node, which finds Debian's own modules of emscripten only through NODE_PATH.
WEB_BUILD ?= build-web
WEB_ENV = NODE_PATH=/usr/share/nodejs
deps-web:
	@packaging/deps.sh web
	@command -v npm >/dev/null || packaging/deps.sh web-npm

web/node_modules/.package-lock.json: web/package-lock.json | deps-web
	cd web && npm ci --no-audit --no-fund

$(WEB_BUILD)/cmake_install.cmake: | deps-web
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

web: web/node_modules/.package-lock.json $(WEB_BUILD)/cmake_install.cmake
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

# The build and the tests in a few lines (tests/run/): the build's warnings and errors, a line
# of progress at every tenth, each failure with the file its output is in, each skip with its
# reason, and last the line "N passed, M failed, K skipped".
test: $(BUILD)/cmake_install.cmake
	@tests/run/build_brief.sh $(BUILD) $(JOBS)
	@tests/run/ctest_brief.sh $(BUILD) $(JOBS)

bench: build
	./$(BUILD)/kestora_bench

clean:
	rm -rf $(BUILD) $(PROGRAM_BUILD) $(PACKAGE_BUILD) $(WEB_BUILD)

# The whole test suite again under AddressSanitizer and UndefinedBehaviorSanitizer, in a build
# folder of its own: build-asan, or BUILD when it is given on the command line. Test programs
# that cannot run under the sanitizers are not built there (see the end of CMakeLists.txt).
SANITIZE_BUILD := $(if $(filter command line,$(origin BUILD)),$(BUILD),build-asan)
# The brief output runs ctest under stdbuf, which preloads its own small library into every test:
# AddressSanitizer is told not to refuse a run whose first library is not its own.
SANITIZE_OPTIONS := ASAN_OPTIONS=detect_stack_use_after_return=1:verify_asan_link_order=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The checks in a real terminal (tmux.*) and of the temporary file's removal by every ending
# signal (TemporaryFile.*) test the program's own handling of fatal signals, so
# AddressSanitizer leaves those signals to it.
SIGNAL_TESTS := ^(tmux[.]|TemporaryFile[.])
SANITIZE_SIGNAL_OPTIONS := ASAN_OPTIONS=detect_stack_use_after_return=1:verify_asan_link_order=0:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

test-sanitize: deps-test
	$(CONFIGURE) -S . -B $(SANITIZE_BUILD) -DKESTORA_SANITIZE=ON -DKESTORA_BENCH=OFF $(CMAKE_FLAGS)
	@tests/run/build_brief.sh $(SANITIZE_BUILD) $(JOBS)
	@$(SANITIZE_OPTIONS) tests/run/ctest_brief.sh $(SANITIZE_BUILD) $(JOBS) -E '_NOT_BUILT$$|$(SIGNAL_TESTS)'
	@$(SANITIZE_SIGNAL_OPTIONS) tests/run/ctest_brief.sh $(SANITIZE_BUILD) $(JOBS) -R '$(SIGNAL_TESTS)'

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
