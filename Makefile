# The two quick-start commands: `make demo` and `make test`. Both install what is missing first.
BUILD      ?= build
ASAN_BUILD ?= build-asan
WINDOWS_BUILD ?= build-windows
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := archive_directory unpack list png_load picture_import font_load decode04 decode08 cif cfa dfa voc xmi midi_read \
  wav_read side_file voc_side_file \
  sheet_import music_side_file \
  tmx_read mif rmd
GENERATOR  := -G Ninja
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
# The project's version, from CMakeLists.txt (braces: the pattern holds a parenthesis).
VERSION    := ${shell sed -n 's/^project(zerin_tools VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt}
DEB        := zerin-tools_$(VERSION)_amd64.deb
ZIP        := zerin-tools-$(VERSION)-windows-x64.zip

.PHONY: all deps build build-asan test demo bench clean windows-deps windows test-windows font-sample fuzz-deps fuzz \
        install check-install deb check-deb windows-zip dist

all: build

deps:
	@sh scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZERIN_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# The whole suite runs twice: on the release build, and once more under the sanitizers. Then
# the installation is checked, by make install into a scratch root and by the Debian package.
test: build build-asan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory check-install check-deb

# The programs, their manual pages, and fontedit's menu entry and icon, under PREFIX (and
# DESTDIR, when given): make install PREFIX=$$HOME/.local, make install DESTDIR=/tmp/root.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

check-install: build
	rm -rf $(BUILD)/install-check
	$(MAKE) --no-print-directory install DESTDIR=$(CURDIR)/$(BUILD)/install-check PREFIX=/usr/local
	sh packaging/check-install.sh $(BUILD)/install-check /usr/local $(VERSION)

# The Debian package, made by CPack from the release build: $(BUILD)/package/$(DEB).
deb: build
	rm -rf $(BUILD)/package
	cd $(BUILD) && cpack -B $(CURDIR)/$(BUILD)/package

# Installs the package on this machine (as root), runs it, and removes it again.
check-deb: deb
	sh packaging/check-deb.sh $(BUILD)/package/$(DEB) $(VERSION)

# The two files of a release: the Debian package and the Windows zip.
dist: deb windows-zip
	mkdir -p dist
	cp $(BUILD)/package/$(DEB) $(WINDOWS_BUILD)/packaging/$(ZIP) dist/

# The four programs cross-built for 64-bit Windows (no DLL needed beside them), and the
# end-to-end tests run once more against them under wine, in a wine prefix of their own; the
# windows of the font editor and of browsebsa are driven under Xvfb, browsebsa's window tests
# run as a Windows program there too, and browsebsa's sound output is checked on its own.
windows-deps:
	@sh scripts/install-windows-deps.sh

windows: deps windows-deps
	sh scripts/build-mingw-libraries.sh $(WINDOWS_BUILD)/deps cmake/mingw-w64.cmake
	cmake -S . -B $(WINDOWS_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DZERIN_WINDOWS_DEPS=$(CURDIR)/$(WINDOWS_BUILD)/deps/prefix \
	  -DZERIN_TESTS=OFF -DZERIN_WINDOWS_GUI_TESTS=ON -DZERIN_FONTEDIT=ON -DZERIN_BROWSEBSA_WINDOW=ON
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target unpackbsa repackbsa fontedit browsebsa

# The Windows zip: $(WINDOWS_BUILD)/packaging/$(ZIP).
windows-zip: windows
	cmake --build $(WINDOWS_BUILD) --target windows_zip

# Wine names Unix files in the locale's encoding: a UTF-8 one reaches every name.
WINE_ENV := WINEPREFIX=$(CURDIR)/$(WINDOWS_BUILD)/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8

# wineboot makes the prefix before the tests start in parallel (its first-run notes are wine's).
test-windows: build windows-zip
	$(WINE_ENV) wine wineboot --init 2>/dev/null
	cd $(BUILD) && $(WINE_ENV) ZERIN_TEST_BIN_DIR=$(CURDIR)/$(WINDOWS_BUILD)/bin ZERIN_TEST_EXE_SUFFIX=.exe \
	  ZERIN_TEST_RUNNER=wine ctest -L e2e --output-on-failure -j $(JOBS)
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target fontedit_boxtext browsebsa_audio_check browsebsa_window_tests
	$(WINE_ENV) sh tests/fontedit/wine_test.sh $(BUILD) $(WINDOWS_BUILD)
	$(WINE_ENV) sh tests/browsebsa/wine_audio_test.sh $(WINDOWS_BUILD)
	$(WINE_ENV) sh tests/browsebsa/wine_window_test.sh $(BUILD) $(WINDOWS_BUILD)
	$(WINE_ENV) sh tests/browsebsa/wine_gui_tests.sh $(WINDOWS_BUILD)
	$(WINE_ENV) sh packaging/check-zip.sh $(WINDOWS_BUILD)/packaging/$(ZIP) $(BUILD)/bench/bsagen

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
	rm -rf $(BUILD) $(ASAN_BUILD) $(WINDOWS_BUILD) $(FUZZ_BUILD) dist
