# The front door. Every target installs what is missing first.
#   make build     the plug-ins, in build/plugins
#   make test      every suite: release, sanitizers (g++ and clang++), bounded fuzzing,
#                  threads, the portable kernel alone
#   make demo      the demo in Octave; IMAGE=path/to/picture.png for a picture of yours
#   make dist      the Octave package, build/dist/blockdct-<version>.tar.gz
#   make bench     speed figures
#   make sanitize  the whole suite under ASan and UBSan, Octave included
#   make fuzz      the fuzz targets for longer (FUZZ_SECONDS each)
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 600
TEST_FUZZ_SECONDS ?= 30
OCTAVE := octave-cli --norc --quiet --no-window-system --no-history
CTEST := ctest --output-on-failure -j $(JOBS)

configure = cmake -S . -B $(1) -DBLOCKDCT_WERROR=ON $(2) $(CMAKE_FLAGS)
compile = cmake --build $(1) -j $(JOBS)

.PHONY: all deps build test demo dist bench sanitize clang-checks threads portable fuzz clean

all: build

deps:
	@tools/install-deps.sh

build: deps
	$(call configure,$(BUILD),)
	$(call compile,$(BUILD))

# The release suite runs last, so that its summary closes the output.
test: portable threads clang-checks sanitize build
	cd $(BUILD) && $(CTEST)

# ASan and UBSan with g++, the Octave tests in a host with the runtimes preloaded.
sanitize: deps
	$(call configure,build-sanitize,-DBLOCKDCT_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo)
	$(call compile,build-sanitize)
	cd build-sanitize && $(CTEST)

# clang++ builds everything too, under ASan and UBSan, with the fuzz targets run briefly.
clang-checks: deps
	CXX=clang++ $(call configure,build-clang,-DBLOCKDCT_SANITIZE=ON -DBLOCKDCT_FUZZ=ON \
	  -DBLOCKDCT_OCTAVE_TESTS=OFF -DBLOCKDCT_FUZZ_SECONDS=$(TEST_FUZZ_SECONDS) -DCMAKE_BUILD_TYPE=RelWithDebInfo)
	$(call compile,build-clang)
	cd build-clang && $(CTEST)

# Both transforms on several threads at once, under ThreadSanitizer.
threads: deps
	CXX=clang++ $(call configure,build-tsan,-DBLOCKDCT_TSAN=ON -DBLOCKDCT_OCTAVE=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo)
	$(call compile,build-tsan)
	cd build-tsan && $(CTEST)

# The build that has only the portable kernel.
portable: deps
	$(call configure,build-portable,-DBLOCKDCT_PORTABLE_ONLY=ON -DBLOCKDCT_OCTAVE=OFF)
	$(call compile,build-portable)
	cd build-portable && $(CTEST)

fuzz: deps
	$(MAKE) clang-checks TEST_FUZZ_SECONDS=$(FUZZ_SECONDS) CTEST="ctest --output-on-failure -j $(JOBS) -R fuzz"

IMAGE ?=
demo: build
	BLOCKDCT_IMAGE="$(IMAGE)" $(OCTAVE) --eval "addpath('$(CURDIR)/$(BUILD)/plugins', '$(CURDIR)/toolbox'); \
	  blockdct_demo(getenv('BLOCKDCT_IMAGE'), '$(CURDIR)/$(BUILD)/demo/blockdct_demo.png');"

dist: deps
	tools/make-dist.sh $(CURDIR)/$(BUILD)/dist

# Speed figures: the library's kernels, then whole images through the host.
bench: build
	$(BUILD)/bench/transform_bench --benchmark_color=false
	$(OCTAVE) --eval "addpath('$(CURDIR)/$(BUILD)/plugins', '$(CURDIR)/$(BUILD)/bench'); run('$(CURDIR)/bench/host_bench.m')"

clean:
	rm -rf $(BUILD) build-sanitize build-clang build-tsan build-portable
