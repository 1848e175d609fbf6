// Decimal arithmetic per operation against two baselines measured in the same run: plain 64-bit integers (the
// floor: one machine instruction per operation) and GCC's decimal64 (a decimal floating-point type in software).
// Goals: TNumeric addition within 3 times the integer addition; addition and multiplication faster than decimal64.
//
// Every operation reads its operands from arrays of varied values, so no result can be folded away. Results are
// kept alive through their value (the mantissa for numbers), as the integer baseline keeps its sum in a register;
// the virtual-slot variant keeps the whole object in memory, as code that only holds a TNumeric& must.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "numeric/numeric.h"

#if ORB_HAVE_DECIMAL64
#include <decimal/decimal>
#endif

namespace {

using numeric::TNumeric;

constexpr size_t kOperands = 1024;  // a power of two: the index wraps with a mask
constexpr size_t kMask = kOperands - 1;

// Mantissas of amounts such as prices: up to 100.00 either way, never zero (they also serve as divisors).
std::vector<int64_t> Mantissas(uint64_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_int_distribution<int64_t> cents(1, 10000);
  std::vector<int64_t> values(kOperands);
  for (int64_t& v : values) v = (random() & 1) ? cents(random) : -cents(random);
  return values;
}

// Numbers at one scale holding the given mantissas, side by side in one array like the integers they are compared
// with (numbers cannot be moved, so each is built in its place).
struct Numbers {
  Numbers(const std::vector<int64_t>& mantissas, uint8_t scale) : items(new std::optional<TNumeric>[kOperands]) {
    for (size_t i = 0; i < kOperands; ++i) {
      items[i].emplace(scale, numeric::rmHalfAwayFromZero);
      items[i]->SetMantissa(mantissas[i]);
    }
  }
  const TNumeric& operator[](size_t i) const { return *items[i & kMask]; }
  std::unique_ptr<std::optional<TNumeric>[]> items;
};

const std::vector<int64_t>& Left() {
  static const std::vector<int64_t> values = Mantissas(1);
  return values;
}
const std::vector<int64_t>& Right() {
  static const std::vector<int64_t> values = Mantissas(2);
  return values;
}

// ---- addition

void BM_Int64Add(benchmark::State& state) {
  const std::vector<int64_t>& right = Right();
  int64_t sum = 0;
  size_t i = 0;
  for (auto _ : state) {
    sum += right[i++ & kMask];
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_Int64Add);

void BM_NumericAdd(benchmark::State& state) {
  const Numbers right(Right(), 2);
  TNumeric sum(2, numeric::rmHalfAwayFromZero);
  size_t i = 0;
  for (auto _ : state) {
    sum.Add(right[i++]);
    benchmark::DoNotOptimize(sum.Value());
  }
}
BENCHMARK(BM_NumericAdd);

// The same through the virtual slot, as code holding a TNumeric& of unknown class calls it (no inlining).
void BM_NumericAddVirtual(benchmark::State& state) {
  const Numbers right(Right(), 2);
  TNumeric sum(2, numeric::rmHalfAwayFromZero);
  TNumeric* target = &sum;
  benchmark::DoNotOptimize(target);  // hides the object's class from the compiler
  size_t i = 0;
  for (auto _ : state) {
    target->Add(right[i++]);
    benchmark::DoNotOptimize(*target);
  }
}
BENCHMARK(BM_NumericAddVirtual);

// The addend has one digit more and is rounded to the sum's scale first.
void BM_NumericAddRounded(benchmark::State& state) {
  const Numbers right(Right(), 3);
  TNumeric sum(2, numeric::rmHalfAwayFromZero);
  size_t i = 0;
  for (auto _ : state) {
    sum.Add(right[i++]);
    benchmark::DoNotOptimize(sum.Value());
  }
}
BENCHMARK(BM_NumericAddRounded);

// ---- multiplication

void BM_Int64Multiply(benchmark::State& state) {
  const std::vector<int64_t>& left = Left();
  const std::vector<int64_t>& right = Right();
  size_t i = 0;
  for (auto _ : state) {
    int64_t product = left[i & kMask] * right[i & kMask];
    ++i;
    benchmark::DoNotOptimize(product);
  }
}
BENCHMARK(BM_Int64Multiply);

void BM_NumericMultiply(benchmark::State& state) {
  const std::vector<int64_t>& left = Left();
  const Numbers right(Right(), 2);
  TNumeric product(2, numeric::rmHalfAwayFromZero);
  size_t i = 0;
  for (auto _ : state) {
    product.SetMantissa(left[i & kMask]);
    product.Multiply(right[i]);
    ++i;
    benchmark::DoNotOptimize(product.Value());
  }
}
BENCHMARK(BM_NumericMultiply);

// Operands too wide for one 64-bit product: the multiplier is shortened first.
void BM_NumericMultiplyShortened(benchmark::State& state) {
  const std::vector<int64_t>& left = Left();
  std::vector<int64_t> wide(Right());
  for (int64_t& m : wide) m *= 1000000000000;  // the same amounts at scale 14
  const Numbers right(wide, 14);
  TNumeric product(2, numeric::rmHalfAwayFromZero);
  size_t i = 0;
  for (auto _ : state) {
    product.SetMantissa(left[i & kMask] * 1000000000 + 1);  // about 13 significant digits
    product.Multiply(right[i]);
    ++i;
    benchmark::DoNotOptimize(product.Value());
  }
}
BENCHMARK(BM_NumericMultiplyShortened);

// ---- division

void BM_Int64Divide(benchmark::State& state) {
  const std::vector<int64_t>& left = Left();
  const std::vector<int64_t>& right = Right();
  size_t i = 0;
  for (auto _ : state) {
    int64_t quotient = left[i & kMask] / right[i & kMask];
    ++i;
    benchmark::DoNotOptimize(quotient);
  }
}
BENCHMARK(BM_Int64Divide);

void BM_NumericDivide(benchmark::State& state) {
  const std::vector<int64_t>& left = Left();
  const Numbers right(Right(), 2);
  TNumeric quotient(2, numeric::rmHalfAwayFromZero);
  size_t i = 0;
  for (auto _ : state) {
    quotient.SetScale(2);
    quotient.SetMantissa(left[i & kMask]);
    quotient.Divide(right[i]);
    ++i;
    benchmark::DoNotOptimize(quotient.Value());
  }
}
BENCHMARK(BM_NumericDivide);

void BM_NumericDivideKeepScale(benchmark::State& state) {
  const std::vector<int64_t>& left = Left();
  const Numbers right(Right(), 2);
  TNumeric quotient(2, numeric::rmHalfAwayFromZero);
  size_t i = 0;
  for (auto _ : state) {
    quotient.SetMantissa(left[i & kMask]);
    quotient.DivideKeepScale(right[i]);
    ++i;
    benchmark::DoNotOptimize(quotient.Value());
  }
}
BENCHMARK(BM_NumericDivideKeepScale);

#if ORB_HAVE_DECIMAL64
using std::decimal::decimal64;

std::vector<decimal64> Decimals(const std::vector<int64_t>& mantissas) {
  std::vector<decimal64> values;
  for (int64_t m : mantissas) values.push_back(std::decimal::make_decimal64(static_cast<long long>(m), -2));
  return values;
}

void BM_Decimal64Add(benchmark::State& state) {
  const std::vector<decimal64> right = Decimals(Right());
  decimal64 sum(0);
  size_t i = 0;
  for (auto _ : state) {
    sum += right[i++ & kMask];
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_Decimal64Add);

void BM_Decimal64Multiply(benchmark::State& state) {
  const std::vector<decimal64> left = Decimals(Left());
  const std::vector<decimal64> right = Decimals(Right());
  size_t i = 0;
  for (auto _ : state) {
    decimal64 product = left[i & kMask] * right[i & kMask];
    ++i;
    benchmark::DoNotOptimize(product);
  }
}
BENCHMARK(BM_Decimal64Multiply);

void BM_Decimal64Divide(benchmark::State& state) {
  const std::vector<decimal64> left = Decimals(Left());
  const std::vector<decimal64> right = Decimals(Right());
  size_t i = 0;
  for (auto _ : state) {
    decimal64 quotient = left[i & kMask] / right[i & kMask];
    ++i;
    benchmark::DoNotOptimize(quotient);
  }
}
BENCHMARK(BM_Decimal64Divide);
#endif

}  // namespace
