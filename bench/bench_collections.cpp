// Keyed collection speed: lookups by key, item creation in ascending key order, and copying a whole collection.
// Each measurement has a baseline on plain standard containers in the same run; read the ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "Standart/sortcoll.h"

namespace {

using namespace standart;

class TBenchItem : public TIntegerId {
  ORB_CLASS(TBenchItem, TIntegerId)
 public:
  using TIntegerId::TIntegerId;
  static void Publish(classes::Publisher<TBenchItem>& p) {
    p.Property("Amount", &TBenchItem::amount);
    p.Property("Name", &TBenchItem::name);
    p.Property("Weight", &TBenchItem::weight);
  }
  int32_t amount = 0;
  classes::AnsiString name;
  double weight = 0;
};

TSortCollection* MakeCollection(int32_t count) {
  auto* c = new TSortCollection;
  c->SetItemClass(TBenchItem::StaticClass());
  for (int32_t id = 0; id < count; ++id) {
    auto* item = static_cast<TBenchItem*>(c->CreateItem(id * 2, nullptr));
    item->amount = id;
    item->name = "item";
    item->weight = id * 0.5;
  }
  return c;
}

std::vector<int32_t> LookupKeys(int32_t count, size_t lookups) {
  std::mt19937 random(42);
  std::uniform_int_distribution<int32_t> key(0, count * 2);
  std::vector<int32_t> keys(lookups);
  for (auto& k : keys) k = key(random);
  return keys;
}

constexpr int32_t kCollectionSize = 100000;
constexpr size_t kLookups = 1000000;

// A million FindById lookups (half of them hits) in a collection of 100,000 items.
void BM_FindById(benchmark::State& state) {
  LoadSortColl();
  std::unique_ptr<TSortCollection> c(MakeCollection(kCollectionSize));
  std::vector<int32_t> keys = LookupKeys(kCollectionSize, kLookups);
  for (auto _ : state) {
    int64_t found = 0;
    for (int32_t k : keys) {
      int32_t index;
      found += c->FindById(k, index);
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kLookups));
  UnloadSortColl();
}
BENCHMARK(BM_FindById)->Unit(benchmark::kMillisecond);

// Baseline: the same lookups as lower_bound over a sorted vector of item pointers ordered by key.
void BM_FindById_Baseline(benchmark::State& state) {
  std::vector<std::unique_ptr<TIntegerId>> owned;
  std::vector<TIntegerId*> items;
  for (int32_t id = 0; id < kCollectionSize; ++id) items.push_back(owned.emplace_back(new TIntegerId(id * 2)).get());
  std::vector<int32_t> keys = LookupKeys(kCollectionSize, kLookups);
  for (auto _ : state) {
    int64_t found = 0;
    for (int32_t k : keys) {
      auto it = std::lower_bound(items.begin(), items.end(), k,
                                 [](const TIntegerId* item, int32_t key) { return item->GetId() < key; });
      found += it != items.end() && (*it)->GetId() == k;
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kLookups));
}
BENCHMARK(BM_FindById_Baseline)->Unit(benchmark::kMillisecond);

// CreateItem of N ascending ids; per-item time must stay flat from 100,000 to 1,000,000 (appends, no search).
void BM_CreateItemAscending(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    TSortCollection c;
    c.SetItemClass(TBenchItem::StaticClass());
    for (int32_t id = 0; id < n; ++id) c.CreateItem(id, nullptr);
    benchmark::DoNotOptimize(c.Count());
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.SetComplexityN(n);
}
BENCHMARK(BM_CreateItemAscending)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity();

// Baseline: the same items made and appended to a vector.
void BM_CreateItemAscending_Baseline(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    std::vector<std::unique_ptr<TBenchItem>> items;
    for (int32_t id = 0; id < n; ++id) items.emplace_back(new TBenchItem(id));
    benchmark::DoNotOptimize(items.size());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CreateItemAscending_Baseline)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Assign of a 100,000-item collection: new items by key, each item's published properties copied.
void BM_AssignCollection(benchmark::State& state) {
  std::unique_ptr<TSortCollection> source(MakeCollection(kCollectionSize));
  TSortCollection target;
  for (auto _ : state) {
    target.Assign(source.get());
    benchmark::DoNotOptimize(target.Count());
  }
  state.SetItemsProcessed(state.iterations() * kCollectionSize);
}
BENCHMARK(BM_AssignCollection)->Unit(benchmark::kMillisecond);

// Baseline: the same copy written by hand, without reflection.
void BM_AssignCollection_Baseline(benchmark::State& state) {
  std::unique_ptr<TSortCollection> source(MakeCollection(kCollectionSize));
  std::vector<std::unique_ptr<TBenchItem>> target;
  for (auto _ : state) {
    target.clear();
    for (int32_t i = 0; i < source->Count(); ++i) {
      auto* from = static_cast<TBenchItem*>(source->GetItem(i));
      auto* to = target.emplace_back(new TBenchItem(from->Id)).get();
      to->amount = from->amount;
      to->name = from->name;
      to->weight = from->weight;
    }
    benchmark::DoNotOptimize(target.size());
  }
  state.SetItemsProcessed(state.iterations() * kCollectionSize);
}
BENCHMARK(BM_AssignCollection_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
