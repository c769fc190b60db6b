# WebAssembly with Debian's emscripten (emcmake cmake -DCMAKE_TOOLCHAIN_FILE=this file);
# the programs run under node. Tried with emscripten 3.1.6 and node 20. Every quirk of that
# toolchain is fixed here, but for one that emcc reads from its environment: Debian's node
# finds emcc's optimiser's modules only with NODE_PATH=/usr/share/nodejs (the Makefile's
# WASM_ENV, which make cross-wasm puts before every configure, build and test).
execute_process(COMMAND em-config EMSCRIPTEN_ROOT OUTPUT_VARIABLE BLOCKDCT_EMSCRIPTEN_ROOT
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
include(${BLOCKDCT_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

# emcmake's emulator passes node --experimental-wasm-threads, which node 20 refuses: node
# itself runs threads in wasm.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/node CACHE FILEPATH "Runs the wasm programs" FORCE)

# No contraction into fused multiply-adds and no relaxed IEEE semantics: the doubles of the
# transforms' inputs and of quantisation are rounded as on every other machine.
set(CMAKE_C_FLAGS_INIT "-ffp-contract=off")
set(CMAKE_CXX_FLAGS_INIT "-ffp-contract=off")

# Every program compiles its wasm at once as it starts: the asynchronous path calls node's
# fetch on a file path, which fails.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-sWASM_ASYNC_COMPILATION=0")

# The test tree (the root CMakeLists.txt applies these to all but web/): built with threads,
# for the thread test, so every object of it too; its programs read and write the
# machine's files through node, and grow their memory.
set(BLOCKDCT_WASM_TEST_COMPILE_FLAGS -pthread)
set(BLOCKDCT_WASM_TEST_LINK_FLAGS -pthread -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)

# The JavaScript package's modules (web/CMakeLists.txt), for the browser and node alike:
# - one file each, the wasm inside it, which a page opened from file:// can load (it cannot
#   fetch a .wasm beside it);
# - a classic script and CommonJS module, not an ES6 module, whose export is broken here.
set(BLOCKDCT_WASM_MODULE_FLAGS -sSINGLE_FILE=1 -sMODULARIZE=1 -sEXPORT_ES6=0
                               -sENVIRONMENT=web,worker,node -sALLOW_MEMORY_GROWTH=1 -sFILESYSTEM=0)
# The SIMD module: -msimd128 lets the compiler vectorise the portable kernel. It is a flag of
# the whole module; the loader chooses a module by WebAssembly.validate.
set(BLOCKDCT_WASM_SIMD_FLAGS -msimd128)
