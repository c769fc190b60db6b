# The front door. Every target installs what it needs first, and only that, and builds in
# a tree of its own, so that no target reconfigures another's.
#   make build     the plug-ins and their help, in build/plugins
#   make demo      the demo in Octave, with make build's plug-ins; IMAGE=path/to/picture.png
#                  for a picture of yours
#   make test      every suite: release, sanitizers (g++ and clang++), bounded fuzzing,
#                  threads, the portable kernel alone, and the cross targets
#   make cross     the library, the gateways and every C++ suite for i386, win64, arm64
#   make scilab    the plug-ins for Scilab, in build-scilab/scilab
#   make dist      the Octave package, build/dist/blockdct-<version>.tar.gz
#   make bench     speed figures (and the codec round trip's peak memory)
#   make sanitize  the whole suite under ASan and UBSan, Octave included
#   make fuzz      the fuzz targets for longer: FUZZ_SECONDS each (600 by default)
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 600
TEST_FUZZ_SECONDS ?= 30
CROSS_TARGETS ?= i386 win64 arm64
OCTAVE := octave-cli --norc --quiet --no-window-system --no-history
CTEST := ctest --output-on-failure -j $(JOBS)
DEPS := tools/install-deps.sh
QUIETLY := tools/quietly.sh

# configure/compile TREE, FLAGS: the build's own output goes to TREE/*.log, shown on failure.
configure = $(QUIETLY) $(1)/configure.log cmake -S . -B $(1) -DBLOCKDCT_WERROR=ON $(2) $(CMAKE_FLAGS)
compile = $(QUIETLY) $(1)/compile.log cmake --build $(1) -j $(JOBS)
# suite TREE, FLAGS: configure and build TREE as above, then run its tests under ctest.
suite = $(call configure,$(1),$(2)) && $(call compile,$(1)) && echo "== $(1)" && cd $(1) && $(CTEST)
# The plug-ins alone, without test programs, benchmarks or the Scilab build.
plugins_only = -DBLOCKDCT_TESTS=OFF -DBLOCKDCT_BENCH=OFF -DBLOCKDCT_SCILAB=OFF

.PHONY: all build test test-intro test-release demo dist bench sanitize clang-checks threads \
        portable cross scilab fuzz clean $(addprefix cross-,$(CROSS_TARGETS))

all: build

build:
	@$(DEPS) build
	@$(call configure,$(BUILD),$(plugins_only))
	@$(call compile,$(BUILD))
	@echo "Built $(BUILD)/plugins/DCT.mex and IDCT.mex: addpath('$(CURDIR)/$(BUILD)/plugins')"

# The release suite runs last, so that its summary closes the output.
test: test-intro portable threads clang-checks sanitize cross test-release

test-intro:
	@echo "make test: the portable-kernel, ThreadSanitizer, clang and g++ sanitizer suites,"
	@echo "then i386, win64 (Wine) and arm64 (qemu), then the release suite with Octave and"
	@echo "Scilab. About 5 minutes on 15 cores and 20 on 2, plus a few for the packages the"
	@echo "first time."
	@$(DEPS) test cross

test-release:
	@$(DEPS) test
	@$(call suite,build-release,-DBLOCKDCT_TESTS=ON -DBLOCKDCT_BENCH=OFF -DBLOCKDCT_SCILAB=ON)

# ASan and UBSan with g++, the Octave tests in a host with the runtimes preloaded.
sanitize:
	@$(DEPS) test
	@$(call suite,build-sanitize,-DBLOCKDCT_SANITIZE=ON -DBLOCKDCT_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo)

# clang++ builds everything too, under ASan and UBSan, with the fuzz targets run briefly.
clang-checks:
	@$(DEPS) test
	@CXX=clang++ $(call suite,build-clang,-DBLOCKDCT_SANITIZE=ON -DBLOCKDCT_FUZZ=ON -DBLOCKDCT_BENCH=OFF \
	  -DBLOCKDCT_OCTAVE_TESTS=OFF -DBLOCKDCT_FUZZ_SECONDS=$(TEST_FUZZ_SECONDS) -DCMAKE_BUILD_TYPE=RelWithDebInfo)

# Both transforms on several threads at once, under ThreadSanitizer.
threads:
	@$(DEPS) test
	@CXX=clang++ $(call suite,build-tsan,-DBLOCKDCT_TSAN=ON -DBLOCKDCT_OCTAVE=OFF -DBLOCKDCT_BENCH=OFF \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo)

# The build that has only the portable kernel.
portable:
	@$(DEPS) test
	@$(call suite,build-portable,-DBLOCKDCT_PORTABLE_ONLY=ON -DBLOCKDCT_OCTAVE=OFF -DBLOCKDCT_BENCH=OFF)

# Other machines: each target's toolchain is in cmake/toolchains, its tree in build-<target>.
cross: $(addprefix cross-,$(CROSS_TARGETS))

$(addprefix cross-,$(CROSS_TARGETS)): cross-%:
	@$(DEPS) cross
	@$(call suite,build-$*,-DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchains/$*.cmake -DBLOCKDCT_OCTAVE=OFF)

scilab:
	@$(DEPS) scilab
	@$(call configure,build-scilab,-DBLOCKDCT_TESTS=OFF -DBLOCKDCT_BENCH=OFF -DBLOCKDCT_OCTAVE=OFF -DBLOCKDCT_SCILAB=ON)
	@$(call compile,build-scilab)
	@echo "Built build-scilab/scilab/libblockdct.so: exec('$(CURDIR)/build-scilab/scilab/loader.sce', -1)"

# The fuzz targets alone, in a clang tree of their own; the runs and corpus sizes close it.
fuzz:
	@$(DEPS) test
	@CXX=clang++ $(call configure,build-fuzz,-DBLOCKDCT_SANITIZE=ON -DBLOCKDCT_FUZZ=ON -DBLOCKDCT_BENCH=OFF \
	  -DBLOCKDCT_OCTAVE=OFF -DBLOCKDCT_FUZZ_SECONDS=$(FUZZ_SECONDS) -DCMAKE_BUILD_TYPE=RelWithDebInfo)
	@$(QUIETLY) build-fuzz/compile.log cmake --build build-fuzz -j $(JOBS) --target fuzz_transforms fuzz_gateways
	@cd build-fuzz && $(CTEST) -R '^fuzz_'
	@cat build-fuzz/tests/fuzz/corpus/*.summary

IMAGE ?=
demo: build
	@$(DEPS) demo
	@BLOCKDCT_IMAGE="$(IMAGE)" $(OCTAVE) --eval "addpath('$(CURDIR)/$(BUILD)/plugins', '$(CURDIR)/toolbox'); \
	  blockdct_demo(getenv('BLOCKDCT_IMAGE'), '$(BUILD)/demo/blockdct_demo.png')"

dist:
	@$(DEPS) build
	tools/make-dist.sh $(CURDIR)/$(BUILD)/dist

# Speed figures: the library's kernels, then whole images through the host.
bench:
	@$(DEPS) bench
	@$(call configure,build-bench,-DBLOCKDCT_TESTS=OFF -DBLOCKDCT_BENCH=ON -DBLOCKDCT_SCILAB=OFF)
	@$(call compile,build-bench)
	build-bench/bench/transform_bench --benchmark_color=false
	$(OCTAVE) --eval "addpath('$(CURDIR)/build-bench/plugins', '$(CURDIR)/build-bench/bench'); run('$(CURDIR)/bench/host_bench.m')"
	$(OCTAVE) --eval "addpath('$(CURDIR)/build-bench/plugins', '$(CURDIR)/toolbox'); run('$(CURDIR)/bench/codec_bench.m')"

clean:
	rm -rf $(BUILD) build-*/
