#include "numeric/rounding.h"

#include <atomic>
#include <chrono>
#include <random>

namespace numeric::rounding {

namespace {

uint64_t InitialTieSeed() {
  uint64_t seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  try {
    std::random_device device;
    seed ^= (static_cast<uint64_t>(device()) << 32) | device();
  } catch (...) {
    // No entropy source: the clock alone still gives equal odds per draw.
  }
  return seed;
}

}  // namespace

// One process-wide splitmix64 sequence: each draw claims its own step atomically, so concurrent draws never share
// a state, and the top output bit has equal odds.
bool RandomTieBit() {
  static std::atomic<uint64_t> state{InitialTieSeed()};
  constexpr uint64_t kStep = 0x9E3779B97F4A7C15ull;
  uint64_t z = state.fetch_add(kStep, std::memory_order_relaxed) + kStep;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return (z >> 63) != 0;
}

}  // namespace numeric::rounding
