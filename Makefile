# make run  : install what is missing, build the release client and its default data folder
#             and run it headless on the sample replay until it has played (ARGS adds switches)
# make play : the same, in a window on the desktop, with the game pads and the sound card
# make test : install what is missing, build with clang, AddressSanitizer and UBSan, run CTest
# make tsan : build the tests labelled "tsan" with ThreadSanitizer in build/tsan and run them
# make bench: build the benchmarks in release and run them
# make fuzz : build every library for libFuzzer with clang (ASan, UBSan) and run each fuzz
#             target for FUZZ_SECONDS (default 60), FUZZ_JOBS at a time (default JOBS), an
#             input running past FUZZ_TIMEOUT seconds (default 25) counting as a time-out

JOBS ?= $(shell nproc)

# One compiler cache for every clone on the machine: paths under the clone are hashed relative
# to it and the build folder is left out of the hash, so a fresh clone in another folder (CI's)
# builds from what an earlier clone cached. The sloppiness lets precompiled headers hit.
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= 1
export CCACHE_SLOPPINESS ?= pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_MAXSIZE ?= 20G
# Clang's precompiled test header comes with a checksum of its inputs, which the cache hashes
# in place of the header (see cmake/PrecompiledHeaderSum.sh).
export CCACHE_PCH_EXTSUM ?= 1
TEST_DIR  := build/test
# The checked build compiles with clang: unoptimised, with the sanitizers, it compiles test code
# in less than half GCC's time (the release build stays with GCC). scripts/buildtime builds the
# same configuration.
TEST_COMPILERS := -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
TSAN_DIR  := build/tsan
REL_DIR   := build/release
FUZZ_DIR  := build/fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= $(JOBS)
FUZZ_TIMEOUT ?= 25

.PHONY: setup run play test tsan bench fuzz clean print-test-compilers

setup:
	@scripts/setup

# make run plays the default data's sample replay to its end and quits with 0 (RUN_REPLAY= runs
# without it, until Ctrl-C).
RUN_REPLAY ?= -replay:$(abspath $(REL_DIR))/Data/Replays/Sample.replay -quitAtReplayEnd

run: setup
	cmake -S . -B $(REL_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_BUILD_TESTS=OFF
	cmake --build $(REL_DIR) --target quillmoor -j $(JOBS)
	$(REL_DIR)/apps/quillmoor/quillmoor -headless -nolauncher $(RUN_REPLAY) $(ARGS)

play: setup
	cmake -S . -B $(REL_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_BUILD_TESTS=OFF
	cmake --build $(REL_DIR) --target quillmoor -j $(JOBS)
	$(REL_DIR)/apps/quillmoor/quillmoor -nolauncher $(ARGS)

test: setup
	cmake -S . -B $(TEST_DIR) -G Ninja $(TEST_COMPILERS) -DCMAKE_BUILD_TYPE=Debug -DQM_SANITIZE=ON -DQM_BUILD_BENCH=OFF
	cmake --build $(TEST_DIR) -j $(JOBS)
	ctest --test-dir $(TEST_DIR) --output-on-failure -j $(JOBS)

# Only the test executables that carry CTest's label "tsan" are built (qm_tsan_tests), and
# only the tests with that label run.
tsan: setup
	cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQM_SANITIZE_THREAD=ON -DQM_BUILD_TESTS=ON -DQM_BUILD_BENCH=OFF
	cmake --build $(TSAN_DIR) --target qm_tsan_tests -j $(JOBS)
	ctest --test-dir $(TSAN_DIR) --output-on-failure -j $(JOBS) -L '^tsan$$'

# The tests and benchmarks are switched on by name: a release folder configured before with the
# tests off (as a quick client build may leave it) would keep that in its cache and leave out
# the benchmarks that link the tests' support libraries.
bench: setup
	cmake -S . -B $(REL_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_BUILD_TESTS=ON -DQM_BUILD_BENCH=ON
	cmake --build $(REL_DIR) -j $(JOBS)
	@for b in $(REL_DIR)/bench/bench_*; do echo "== $$b"; $$b; done

fuzz: setup
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DQM_LIBFUZZER=ON -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCH=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(FUZZ_JOBS) FUZZ_TIMEOUT=$(FUZZ_TIMEOUT) scripts/fuzz $(FUZZ_DIR)

clean:
	rm -rf build

print-test-compilers:
	@echo $(TEST_COMPILERS)
