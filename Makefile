# make demo     - install what is missing, build, start the program on the simulated radio network
# make test     - install what is missing, build, run every test suite
# make sanitize - build and run the suites under the asan and tsan presets
# make fuzz     - build the libFuzzer targets (clang) and run each for FUZZ_SECONDS (default 30)
# make package  - build the Debian packages (build/z70config_*.deb, build/z70config-radiosim_*.deb)
# make install  - build and install under PREFIX (default /usr/local); DESTDIR is honoured
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: deps build demo test sanitize asan tsan bench fuzz clean package install

deps:
	@scripts/install-deps.sh

build: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

# The demo builds only what it runs and what its walk-through calls: the program, the radio
# simulator and z70cli.
demo: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS) --target z70config radiosim z70cli
	scripts/demo.sh

test: build
	ctest --preset default -j $(JOBS)

asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

tsan: deps
	cmake --preset tsan
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan -j $(JOBS)

sanitize: asan tsan

bench: build
	scripts/bench.sh

fuzz: deps
	JOBS=$(JOBS) scripts/fuzz.sh

package: build
	cd build && cpack -G DEB

# After an install into the live system (no DESTDIR), the desktop's caches learn the new file
# type and icons; the package manager does this itself for the packages.
install: build
	cmake --install build --prefix "$(PREFIX)"
	@if [ -z "$(DESTDIR)" ]; then \
	  command -v update-mime-database >/dev/null && update-mime-database "$(PREFIX)/share/mime" || true; \
	  command -v update-desktop-database >/dev/null && update-desktop-database -q "$(PREFIX)/share/applications" || true; \
	  command -v gtk-update-icon-cache >/dev/null && gtk-update-icon-cache -q -t "$(PREFIX)/share/icons/hicolor" || true; \
	fi

clean:
	rm -rf build build-asan build-tsan
