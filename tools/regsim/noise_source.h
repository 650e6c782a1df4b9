// A small seeded generator for the plant's noise and the noise command, so
// that a run with the same seed gives the same values.
#pragma once
#include <cstdint>

namespace regsim {

class NoiseSource {
 public:
  explicit NoiseSource(std::uint32_t seed) : state_(seed != 0 ? seed : 0x9E3779B9u) {}

  // xorshift32: never 0 once the state is not 0.
  std::uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }

  std::uint8_t NextByte() { return static_cast<std::uint8_t>(Next() >> 24); }

  // Uniform in [-amplitude, amplitude].
  float Symmetric(float amplitude) {
    const float unit = static_cast<float>(Next() >> 8) / static_cast<float>(1u << 24);
    return (unit * 2.0f - 1.0f) * amplitude;
  }

 private:
  std::uint32_t state_;
};

}  // namespace regsim
