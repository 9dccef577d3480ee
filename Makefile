# The front door. Each target installs the Debian packages that it lacks, then calls CMake.

BUILD_PACKAGES := g++ cmake ninja-build libhdf5-dev libaec-dev zlib1g-dev
TEST_PACKAGES := $(BUILD_PACKAGES) libgtest-dev libgmock-dev hdf5-tools locales tzdata

PREFIX ?= /usr/local
FUZZ_SECONDS ?= 900

# $(call build,preset,packages[,options])
define build
@scripts/need-packages $(2)
cmake --preset $(1) --log-level=WARNING
cmake --build build/$(1) $(3)
endef

CTEST := ctest --parallel $(shell nproc) --output-on-failure --no-tests=error --timeout 600 --test-dir

.PHONY: all demo test install check-install sanitize sanitize-threads fuzz lint format bench clean

all:
	$(call build,release,$(BUILD_PACKAGES))

demo: all
	build/release/bin/demo build/demo

test:
	$(call build,test,$(TEST_PACKAGES))
	$(CTEST) build/test

install: all
	cmake --install build/release --prefix "$(PREFIX)"

# Builds and runs the examples as a user's project would: against an installed package.
check-install:
	rm -rf build/install build/installed-examples
	$(MAKE) install PREFIX="$(CURDIR)/build/install"
	cmake -S examples -B build/installed-examples -G Ninja -DCMAKE_PREFIX_PATH="$(CURDIR)/build/install"
	cmake --build build/installed-examples
	build/installed-examples/demo build/installed-examples/files
	build/installed-examples/peak_to_valley build/installed-examples/files/measurement.dat
	build/installed-examples/write_tilt build/installed-examples/files/tilt.dat
	build/installed-examples/peak_to_valley build/installed-examples/files/tilt.dat

sanitize:
	$(call build,sanitize,$(TEST_PACKAGES))
	ASAN_OPTIONS=allocator_may_return_null=1 $(CTEST) build/sanitize

sanitize-threads:
	$(call build,sanitize-threads,$(TEST_PACKAGES))
	$(CTEST) build/sanitize-threads --tests-regex Thread

# FUZZ_RUNS chooses among the runs that scripts/fuzz describes.
fuzz:
	$(call build,fuzz,$(BUILD_PACKAGES) clang libclang-rt-dev llvm,--target fuzzer make_seed)
	scripts/fuzz build/fuzz $(FUZZ_SECONDS) $(FUZZ_RUNS)

lint:
	@scripts/need-packages $(BUILD_PACKAGES) clang-format clang-tidy clang libclang-dev
	cmake --preset release --log-level=WARNING
	scripts/lint build/release

format:
	@scripts/need-packages clang-format
	scripts/sources | xargs clang-format -i

bench:
	$(call build,bench,$(BUILD_PACKAGES) libbenchmark-dev)
	build/bench/bin/benchmarks $(BENCH_FLAGS)

clean:
	rm -rf build
