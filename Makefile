# make run  : install what is missing, build the release client and run it
# make test : install what is missing, build with AddressSanitizer and UBSan, run CTest
# make bench: build the benchmarks in release and run them

JOBS ?= $(shell nproc)
TEST_DIR  := build/test
REL_DIR   := build/release

.PHONY: setup run test bench clean

setup:
	@scripts/setup

run: setup
	cmake -S . -B $(REL_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_BUILD_TESTS=OFF
	cmake --build $(REL_DIR) --target quillmoor -j $(JOBS)
	$(REL_DIR)/apps/quillmoor/quillmoor $(ARGS)

test: setup
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQM_SANITIZE=ON -DQM_BUILD_BENCH=OFF
	cmake --build $(TEST_DIR) -j $(JOBS)
	ctest --test-dir $(TEST_DIR) --output-on-failure -j $(JOBS)

bench: setup
	cmake -S . -B $(REL_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(REL_DIR) -j $(JOBS)
	@for b in $(REL_DIR)/bench/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf build
