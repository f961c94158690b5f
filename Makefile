# The two quick-start commands: `make demo` and `make test`. Both install what is missing first.
BUILD      ?= build
ASAN_BUILD ?= build-asan
WINDOWS_BUILD ?= build-windows
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := archive_directory unpack list png_load picture_import font_load decode04 decode08
GENERATOR  := -G Ninja
JOBS       ?= $(shell nproc)

.PHONY: all deps build build-asan test demo bench clean windows-deps windows test-windows font-sample fuzz-deps fuzz

all: build

deps:
	@sh scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZERIN_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# The whole suite runs twice: on the release build, and once more under the sanitizers.
test: build build-asan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# The three programs cross-built for 64-bit Windows (no DLL needed beside them), and the
# end-to-end tests run once more against them under wine, in a wine prefix of their own; the
# font editor's window is driven under Xvfb.
windows-deps:
	@sh scripts/install-windows-deps.sh

windows: deps windows-deps
	sh scripts/build-libpng-mingw.sh $(WINDOWS_BUILD)/deps cmake/mingw-w64.cmake
	cmake -S . -B $(WINDOWS_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DZERIN_WINDOWS_DEPS=$(CURDIR)/$(WINDOWS_BUILD)/deps/prefix \
	  -DZERIN_TESTS=OFF
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target unpackbsa repackbsa fontedit

# Wine names Unix files in the locale's encoding: a UTF-8 one reaches every name.
WINE_ENV := WINEPREFIX=$(CURDIR)/$(WINDOWS_BUILD)/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8

# wineboot makes the prefix before the tests start in parallel (its first-run notes are wine's).
test-windows: build windows
	$(WINE_ENV) wine wineboot --init 2>/dev/null
	cd $(BUILD) && $(WINE_ENV) ZERIN_TEST_BIN_DIR=$(CURDIR)/$(WINDOWS_BUILD)/bin ZERIN_TEST_EXE_SUFFIX=.exe \
	  ZERIN_TEST_RUNNER=wine ctest -L e2e --output-on-failure -j $(JOBS)
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target fontedit_boxtext
	$(WINE_ENV) sh tests/fontedit/wine_test.sh $(BUILD) $(WINDOWS_BUILD)

# A sample font to try the editor on, written by the build's own generator: build/bin/fontedit build/sample.fnt
font-sample: build
	QT_QPA_PLATFORM=offscreen $(BUILD)/bin/fontedit_sample $(BUILD)/sample.fnt

# Each fuzz target in turn for FUZZ_SECONDS, built by clang with libFuzzer and the sanitizers,
# on its seeds (fuzz/corpus) and past crash inputs (fuzz/regressions). A crash input ends up in
# $(FUZZ_BUILD)/fuzz/artifacts/<target>/.
fuzz-deps:
	@sh scripts/install-fuzz-deps.sh

fuzz: deps fuzz-deps
	cmake -S . -B $(FUZZ_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DZERIN_FUZZ=ON -DZERIN_TESTS=OFF -DZERIN_FONTEDIT=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	for t in $(FUZZ_TARGETS); do sh fuzz/run.sh $$t $(FUZZ_SECONDS) $(FUZZ_BUILD) || exit 1; done

demo: build
	sh scripts/demo.sh $(BUILD)

bench: build
	sh bench/run.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(WINDOWS_BUILD) $(FUZZ_BUILD)
