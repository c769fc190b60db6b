// The compiler-specific spellings the library uses, each with a plain fallback for a
// compiler that has none: forced inlining (of functions and of lambdas), the loop-unroll
// hint, and the processor check that guards the AVX2 kernel.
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

// The processor checks of the kernels in dispatch.h. Each is compiled in every build, so
// it is false where the compiler or the target has no such check (MSVC builds the
// portable kernel only, so there is no AVX2 kernel to guard).
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define BLOCKDCT_CPU_HAS_AVX2() (__builtin_cpu_init(), __builtin_cpu_supports("avx2"))
#else
#define BLOCKDCT_CPU_HAS_AVX2() false
#endif
