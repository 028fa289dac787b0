# make run   installs what is missing, builds and starts Melvora2
# make test  the same set-up, then every test: each test program whole, its tests shuffled from a seed it
#            prints (TEST_SEED=<seed> make test repeats the order)
# make bench the benchmarks in release mode (installing what only they use)
# make fuzz  the libFuzzer targets, each for FUZZ_SECONDS (a timed search, for developers)
# make fuzz-replay  every fuzz target over its corpus and saved failures (deterministic, for CI), from the
#                   sanitizer build: the same targets with a plain main, no libFuzzer and no second compiler
# make sanitize  the tests under AddressSanitizer and UndefinedBehaviorSanitizer, shuffled as make test runs them
# make tsan  the tests under ThreadSanitizer (scripts/tsan-suppressions.txt), shuffled as make test runs them
# make tutorials  records the video tutorials of data/videos again from the built program (needs a few minutes)
# make readme-pictures  the README's two pictures again (docs/), from their picture tests on a private X server

BUILD_DIR   ?= build
BENCH_DIR   ?= build-bench
FUZZ_DIR    ?= build-fuzz
ASAN_DIR    ?= build-asan
TSAN_DIR    ?= build-tsan
FUZZ_SECONDS ?= 60
JOBS        ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test tutorials readme-pictures bench fuzz fuzz-build fuzz-replay sanitize sanitize-build tsan clean

all: build

deps:
	@scripts/install-deps.sh

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/bin/Melvora2 $(ARGS)

test: build
	scripts/run-tests.sh $(BUILD_DIR) $(JOBS)

tutorials: build
	scripts/record-tutorials.sh -b $(BUILD_DIR)/bin

readme-pictures: build
	scripts/readme-pictures.sh $(BUILD_DIR)

bench:
	@scripts/install-deps.sh --bench
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DMELVORA_BUILD_TESTS=OFF -DMELVORA_BUILD_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	bench/run-all.sh $(BENCH_DIR)

fuzz-build: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DMELVORA_BUILD_TESTS=OFF -DMELVORA_BUILD_GUI=OFF -DMELVORA_BUILD_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS)

fuzz: fuzz-build
	fuzz/run-all.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

fuzz-replay: sanitize-build
	fuzz/replay-all.sh $(ASAN_DIR)

# The sanitizer build holds the fuzz targets too, each with the plain replay main.
sanitize-build: deps
	cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMELVORA_SANITIZE=address,undefined \
	    -DMELVORA_FUZZ_REPLAY=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN_DIR) -j $(JOBS)

sanitize: sanitize-build
	ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	    scripts/run-tests.sh $(ASAN_DIR) $(JOBS) sanitize

tsan: deps
	cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMELVORA_SANITIZE=thread $(CMAKE_FLAGS)
	cmake --build $(TSAN_DIR) -j $(JOBS)
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(CURDIR)/scripts/tsan-suppressions.txt \
	    scripts/run-tests.sh $(TSAN_DIR) $(JOBS) tsan

clean:
	rm -rf $(BUILD_DIR) $(BENCH_DIR) $(FUZZ_DIR) $(ASAN_DIR) $(TSAN_DIR)
