# make demo     - install what is missing, build, start the program on the simulated radio network
# make test     - install what is missing, build, run every test suite
# make sanitize - build and run the suites under the asan and tsan presets
JOBS ?= $(shell nproc)

.PHONY: deps build demo test sanitize asan tsan bench clean

deps:
	@scripts/install-deps.sh

build: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

# The demo builds only what it runs: the program and the radio simulator.
demo: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS) --target z70config radiosim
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

clean:
	rm -rf build build-asan build-tsan
