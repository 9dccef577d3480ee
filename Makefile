# The front door. Each target installs the Debian packages that it lacks, then calls CMake.

BUILD_PACKAGES := g++ cmake ninja-build libhdf5-dev libaec-dev zlib1g-dev
TEST_PACKAGES := $(BUILD_PACKAGES) libgtest-dev libgmock-dev hdf5-tools locales tzdata

# $(call build,preset,packages)
define build
@scripts/need-packages $(2)
cmake --preset $(1) --log-level=WARNING
cmake --build build/$(1)
endef

CTEST := ctest --parallel $(shell nproc) --output-on-failure --no-tests=error --timeout 600 --test-dir

.PHONY: all demo test sanitize lint format bench clean

all:
	$(call build,release,$(BUILD_PACKAGES))

demo: all
	build/release/bin/demo build/demo

test:
	$(call build,test,$(TEST_PACKAGES))
	$(CTEST) build/test

sanitize:
	$(call build,sanitize,$(TEST_PACKAGES))
	ASAN_OPTIONS=allocator_may_return_null=1 $(CTEST) build/sanitize

lint:
	@scripts/need-packages $(BUILD_PACKAGES) clang-format clang-tidy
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
