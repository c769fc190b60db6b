# The front door: make build, make test, make demo. Each installs what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
OCTAVE := octave-cli --norc --quiet --no-window-system --no-history

.PHONY: all deps build test demo bench clean

all: build

deps:
	@tools/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DBLOCKDCT_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

demo: build
	$(OCTAVE) --eval "addpath('$(CURDIR)/$(BUILD)/plugins', '$(CURDIR)/toolbox'); blockdct_demo"

# Speed figures: the library's kernels, then whole images through the host.
bench: build
	$(BUILD)/bench/transform_bench --benchmark_color=false
	$(OCTAVE) --eval "addpath('$(CURDIR)/$(BUILD)/plugins', '$(CURDIR)/$(BUILD)/bench'); run('$(CURDIR)/bench/host_bench.m')"

clean:
	rm -rf $(BUILD)
