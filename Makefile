# The two commands README.md documents are `make demo` and `make test`;
# `make build` leaves build/win/bin/setup.exe and the tools beside it.
SHELL := /bin/bash
export CCACHE_BASEDIR := $(CURDIR)
FUZZ_SECONDS ?= 20

.PHONY: all deps build build-win build-native build-fuzz test test-native test-win test-fleet test-fuzz demo gallery fuzz bench robust fleet check-deploying clean

all: build

deps:
	@tools/install-deps

build/%/build.ninja:
	cmake --preset $* >/dev/null

build-win: deps build/win/build.ninja
	cmake --build --preset win

build-native: deps build/native/build.ninja
	cmake --build --preset native

build-fuzz: deps build/fuzz/build.ninja
	cmake --build --preset fuzz

build: build-win build-native

test: build build-fuzz
	$(MAKE) --no-print-directory test-native test-win test-fleet test-fuzz

test-native:
	ctest --preset native -j2

test-win:
	tools/with-display tools/run-win-tests

test-fuzz:
	tools/run-fuzzers build/fuzz $(FUZZ_SECONDS)

# Every UI component in its states, shown under a private Xvfb screen and
# saved as build/gallery.png (the gallery at the top, the wait window in
# the middle of the screen), and the folder windows as
# build/gallery-folders.png.
gallery: build-win
	tools/wine-prefix
	xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp" \
	  sh -c 'tools/winerun build/win/bin/gallery.exe --screenshot build/gallery.png && \
	         tools/winerun build/win/bin/gallery.exe --folders build/gallery-folders.png'; status=$$?; \
	  WINEPREFIX=$(CURDIR)/build/wine wineserver -k 2>/dev/null; \
	  [ $$status -eq 0 ] && echo "gallery: build/gallery.png build/gallery-folders.png"; exit $$status

fuzz: build-fuzz
	tools/run-fuzzers build/fuzz $${SECONDS_PER_TARGET:-300}

demo: build
	tools/demo

# The benchmarks of the bench build, then the install benchmark (setup.exe
# and a peer installer under Wine; engine/copy/bench/bench-install).
bench: deps build/bench/build.ninja build
	cmake --build --preset bench
	tools/run-benchmarks build/bench

# The heavy robustness cases of setup.exe under Wine (tools/robust): 65,535
# members, a 2 GB member, a full disk on a small tmpfs volume (needs root).
robust: build-win
	tools/robust

# Many workstations adding their user places to one common part at once:
# two Wine prefixes sharing a folder (tools/fleet); `make test` runs it too.
fleet: build-win test-fleet

test-fleet:
	tools/with-display tools/fleet

# The Ansible playbook of docs/deploying.md through ansible-playbook
# --syntax-check (needs Debian's ansible package; not in make test).
check-deploying:
	tools/check-deploying

clean:
	rm -rf build
