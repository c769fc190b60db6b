// The compiler-specific spellings the library uses, each with a plain fallback for a
// compiler that has none: forced inlining (of functions and of lambdas), the loop-unroll
// hint, and which kernels for instruction sets the build includes.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
// Loops over the eight values of a run are unrolled whatever the optimisation level, so
// that a run of vectors stays in registers.
#define BLOCKDCT_UNROLL _Pragma("GCC unroll 8")
// The rules are inlined into each kernel's loop at every optimisation level too.
#define BLOCKDCT_INLINE [[gnu::always_inline]] inline
// Placed after a lambda's parameter list; lambdas are otherwise called out of line.
#define BLOCKDCT_LAMBDA_INLINE __attribute__((always_inline))
#elif defined(_MSC_VER)
#define BLOCKDCT_UNROLL
#define BLOCKDCT_INLINE __forceinline
#define BLOCKDCT_LAMBDA_INLINE
#else
#define BLOCKDCT_UNROLL
#define BLOCKDCT_INLINE inline
#define BLOCKDCT_LAMBDA_INLINE
#endif

// Which kernels for instruction sets the build includes. BLOCKDCT_PORTABLE_ONLY=1, given
// by any of the builds (CMake's option of that name, the package Makefile's and
// blockdct_build's variable), leaves out all of them. Otherwise a kernel is built where the
// compiler can switch its instruction set on for single functions and the target may
// have it: GCC and clang (MinGW-w64 and Xcode's included) on x86 have AVX2 and AVX-512;
// MSVC builds the portable kernel alone. No build passes an instruction set's flag: each
// kernel's file switches it on for its own functions (BLOCKDCT_AVX2_BEGIN ..
// BLOCKDCT_AVX2_END, BLOCKDCT_AVX512_BEGIN .. BLOCKDCT_AVX512_END).
#ifndef BLOCKDCT_PORTABLE_ONLY
#define BLOCKDCT_PORTABLE_ONLY 0
#endif
#if !BLOCKDCT_PORTABLE_ONLY && !defined(_MSC_VER) && (defined(__GNUC__) || defined(__clang__)) && \
    (defined(__x86_64__) || defined(__i386__))
#define BLOCKDCT_BUILD_AVX2 1
#define BLOCKDCT_BUILD_AVX512 1
#else
#define BLOCKDCT_BUILD_AVX2 0
#define BLOCKDCT_BUILD_AVX512 0
#endif

// Every function defined between the two, and every lambda, is compiled for AVX2.
#if BLOCKDCT_BUILD_AVX2 && defined(__clang__)
#define BLOCKDCT_AVX2_BEGIN _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define BLOCKDCT_AVX2_END _Pragma("clang attribute pop")
#elif BLOCKDCT_BUILD_AVX2
#define BLOCKDCT_AVX2_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define BLOCKDCT_AVX2_END _Pragma("GCC pop_options")
#endif

// The same for AVX-512: the foundation and the byte and word instructions.
#if BLOCKDCT_BUILD_AVX512 && defined(__clang__)
#define BLOCKDCT_AVX512_BEGIN \
  _Pragma("clang attribute push(__attribute__((target(\"avx2,avx512f,avx512bw\"))), apply_to = function)")
#define BLOCKDCT_AVX512_END _Pragma("clang attribute pop")
#elif BLOCKDCT_BUILD_AVX512
#define BLOCKDCT_AVX512_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2,avx512f,avx512bw\")")
#define BLOCKDCT_AVX512_END _Pragma("GCC pop_options")
#endif

// The processor checks of the kernels, where they are built. Each also asks whether the
// operating system saves the registers that the instruction set uses.
#if BLOCKDCT_BUILD_AVX2
#define BLOCKDCT_CPU_HAS_AVX2() (__builtin_cpu_init(), __builtin_cpu_supports("avx2"))
#endif
#if BLOCKDCT_BUILD_AVX512
#define BLOCKDCT_CPU_HAS_AVX512() \
  (__builtin_cpu_init(),          \
   __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"))
#endif
