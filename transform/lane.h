// The lane type: what the integer rules of fixed_point.h and butterflies.h compute on.
//
// Every rule there is a template over a lane type T, so that each kernel evaluates the same
// definitions on its own lanes. Wrap32 below is one 32-bit value and serves the portable
// kernel; a kernel for an instruction set brings its own type of several such values side
// by side (Vec8 in kernels_avx2.cpp holds eight, Vec16 in kernels_avx512.cpp sixteen). A
// lane type provides, lane by lane:
//   T(std::int32_t k)          every lane k (explicit)
//   a + b, a - b, a * b, a * k two's-complement arithmetic wrapping modulo 2^32
//   a << n                     left shift, wrapping
//   a >> n                     arithmetic right shift (rounds toward minus infinity)
//   min(a, b), max(a, b)       signed comparison
// and nothing else is asked of it.
#pragma once

#include <cstdint>

namespace blockdct {

// A 32-bit two's-complement integer whose +, -, * and << wrap modulo 2^32 and whose >>
// is arithmetic (rounds toward minus infinity).
class Wrap32 {
 public:
  constexpr Wrap32() = default;
  constexpr explicit Wrap32(std::int32_t v) : bits_(static_cast<std::uint32_t>(v)) {}

  // The signed value of the bits. Converting an unsigned value above INT32_MAX straight to
  // signed is implementation-defined before C++20; the upper half is mapped by hand.
  constexpr std::int32_t value() const {
    return bits_ <= 0x7fffffffu ? static_cast<std::int32_t>(bits_) : -static_cast<std::int32_t>(~bits_) - 1;
  }

  friend constexpr Wrap32 operator+(Wrap32 a, Wrap32 b) { return fromBits(a.bits_ + b.bits_); }
  friend constexpr Wrap32 operator-(Wrap32 a, Wrap32 b) { return fromBits(a.bits_ - b.bits_); }
  friend constexpr Wrap32 operator*(Wrap32 a, Wrap32 b) { return fromBits(a.bits_ * b.bits_); }
  friend constexpr Wrap32 operator*(Wrap32 a, std::int32_t k) { return a * Wrap32(k); }
  friend constexpr Wrap32 operator<<(Wrap32 a, int n) { return fromBits(a.bits_ << n); }
  // Shifting a negative value right is implementation-defined before C++20. For x < 0,
  // ~x = -x - 1 is not negative, and ~(~x >> n) is floor(x / 2^n).
  friend constexpr Wrap32 operator>>(Wrap32 a, int n) {
    const std::int32_t x = a.value();
    return Wrap32(x < 0 ? ~(~x >> n) : x >> n);
  }
  friend constexpr bool operator==(Wrap32 a, Wrap32 b) { return a.bits_ == b.bits_; }

  // Choosing between the bits rather than the objects keeps the choice a conditional move:
  // a branch on each clamped sample costs much on blocks whose samples leave 0..255.
  friend constexpr Wrap32 min(Wrap32 a, Wrap32 b) { return fromBits(a.value() < b.value() ? a.bits_ : b.bits_); }
  friend constexpr Wrap32 max(Wrap32 a, Wrap32 b) { return fromBits(a.value() > b.value() ? a.bits_ : b.bits_); }

 private:
  static constexpr Wrap32 fromBits(std::uint32_t bits) {
    Wrap32 w;
    w.bits_ = bits;
    return w;
  }
  std::uint32_t bits_ = 0;
};

}  // namespace blockdct
