# Entry points: make run, make test, make bench, make fuzz, make format.
JOBS ?= $(shell nproc)

.PHONY: deps run test bench fuzz format clean

deps:
	@scripts/install-deps

# The build holds a lock, so that two runs in one build folder build one after the other (two
# builders at once would link each other's half-written files); the tests run at once.
test: deps
	@mkdir -p build
	flock build/.test-build.lock sh -c '\
	  cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DWEDM_SANITIZE=ON \
	    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_C_FLAGS_DEBUG="-O1 -g" && \
	  cmake --build build/test -j $(JOBS)'
	cd build/test && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

build/release: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release

# The whole program folder (every program, library and data file JQ starts or loads), not the
# tests and benchmarks.
run: build/release
	cmake --build build/release --target suite -j $(JOBS)
	build/release/bin/JQ samples/plate.jq

bench: build/release
	cmake --build build/release -j $(JOBS)
	@set -e; export QT_QPA_PLATFORM=$${QT_QPA_PLATFORM:-offscreen}; \
	for b in build/release/bench/*; do \
	  if [ -f "$$b" ] && [ -x "$$b" ]; then echo "== $$b"; "$$b"; fi; \
	done

# Each reader's libFuzzer target for FUZZ_SECONDS seconds, with a corpus kept in build/fuzz,
# starting also from the damaged drawings the tests have (build/fuzz/seeds, written afresh).
# FUZZ_SEEDS names folders of further seed files (read, never written) given to every target.
FUZZ_SECONDS ?= 60
FUZZ_SEEDS ?=
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DWEDM_FUZZ=ON -DWEDM_SANITIZE=ON \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build/fuzz --target fuzz_all -j $(JOBS)
	rm -rf build/fuzz/seeds
	build/fuzz/fuzz/write_seeds build/fuzz/seeds
	@set -e; for f in build/fuzz/fuzz/*_fuzz; do \
	  c=build/fuzz/corpus/$$(basename $$f); s=build/fuzz/seeds/$$(basename $$f); \
	  mkdir -p $$c $$s; \
	  echo "== $$f"; $$f -max_total_time=$(FUZZ_SECONDS) -timeout=10 -artifact_prefix=build/fuzz/ \
	    $$c $$s $(FUZZ_SEEDS); \
	done

format:
	@git ls-files '*.h' '*.cpp' | xargs -r clang-format -i

clean:
	rm -rf build
