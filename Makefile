# The README's commands. Each installs what is missing, then builds.
JOBS ?= $(shell nproc)
CTEST_ENV = SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy PANTOMIME_TESTING=1

.PHONY: all deps build build-sanitize build-tsan demo test bench fuzz fuzz-run clean

all: build

deps:
	./scripts/install-deps

build: deps
	cmake --preset release
	cmake --build build/release -j $(JOBS)

build-sanitize: deps
	cmake --preset sanitize
	cmake --build build/sanitize -j $(JOBS)

# ThreadSanitizer: only the tests labelled "threads" (the test executables
# whose code runs threads) are run in this configuration.
build-tsan: deps
	cmake --preset tsan
	cmake --build build/tsan -j $(JOBS)

# Runs the demo game with its bin/ folder as the working directory; without a
# display it runs headless and ends by itself.
demo: build
	cd examples/demo/bin && ../../../build/release/pantomime

test: build build-sanitize build-tsan
	cd build/release && $(CTEST_ENV) ctest --output-on-failure -j $(JOBS)
	cd build/sanitize && $(CTEST_ENV) ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)
	cd build/tsan && $(CTEST_ENV) TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ctest --output-on-failure -j $(JOBS) -L threads

# The window frame benchmark needs a display: without one it runs on a private Xvfb.
bench: build
	./build/release/bench/pantomime_bench
	./scripts/run-frame-bench ./build/release/bench/pantomime_frame_bench

fuzz: deps
	cmake --preset fuzz
	cmake --build build/fuzz -j $(JOBS)

# Builds the harnesses and runs each for a short bounded time (FUZZ_SECONDS).
fuzz-run: fuzz
	./scripts/run-fuzzers

clean:
	rm -rf build
