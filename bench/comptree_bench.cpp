// Component trees through the object stream at 1,000, 10,000 and 100,000 components, in two shapes: a form of
// panels that each parent a label and a button (all owned by the form, as the visual library nests them), and a
// flat form that owns and parents every control. Building the same tree in code, and writing it by a hand-written
// walk that puts the same bytes out without the property tables, are the baselines of the same run. At the end
// the growth exponent of each operation (1 is linear, 2 quadratic) and the ratio of writing to the hand-written
// walk are printed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Standart/comprw.h"
#include "Standart/comptree_test_support.h"
#include "Standart/netreader.h"
#include "Standart/netwriter.h"

namespace {

using namespace comptreetest;

constexpr int kSizes[] = {1000, 10000, 100000};

enum Shape { kPanels, kFlat };
const char* const kShapeNames[] = {"panels", "flat"};

// A form of `components` components (the form included). Panels: each panel parents a label and a button, each
// label's FocusControl is its button, each button's Link the label of the panel before. Flat: every control's Link
// is the control before.
TTestForm* BuildForm(Shape shape, int components) {
  auto* form = new TTestForm(nullptr);
  form->SetName("Form");
  if (shape == kFlat) {
    TTestControl* previous = nullptr;
    for (int i = 1; i < components; ++i) {
      auto* control = Add<TTestControl>(form, ("Control" + std::to_string(i)).c_str(), form);
      control->Left = i;
      control->SetLink(previous);
      previous = control;
    }
    return form;
  }
  TTestLabel* previous = nullptr;
  for (int i = 0; i < (components - 1) / 3; ++i) {
    const std::string n = std::to_string(i);
    auto* panel = Add<TTestPanel>(form, ("Panel" + n).c_str(), form);
    panel->Top = i * 40;
    auto* label = Add<TTestLabel>(form, ("Label" + n).c_str(), panel);
    label->Caption = AnsiString("Caption " + n);
    auto* button = Add<TTestButton>(form, ("Button" + n).c_str(), panel);
    button->Left = 100;
    label->SetFocusControl(button);
    button->SetLink(previous);
    previous = label;
  }
  return form;
}

std::string Contents(rtl::TMemoryStream& stream) {
  return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

std::string Write(TTestForm* form) {
  rtl::TMemoryStream data;
  standart::WriteObject(form, nullptr, data, "*");
  return Contents(data);
}

// The same bytes as Write, by a walk written for these classes: each value put out by hand, no property tables.
class HandWriter : public classes::TWriter {
 public:
  HandWriter(rtl::TStream& data, TTestForm* form) : TWriter(data), form_(form) {}

  std::string struc;

  void Tree() {
    Name(form_->ClassName());
    WriteSignature();
    Component(form_);
  }

 private:
  void Name(std::string_view name) {
    struc += static_cast<char>(name.size());
    struc += name;
  }
  void Reference(std::string_view name, const TComponent* target) {
    Name(name);
    if (!target) {
      WriteValue(classes::tagNil);
    } else if (target == form_) {
      WriteIdent("Owner");
    } else {
      WriteIdent(target->Name().View());
    }
  }
  void Component(TTestControl* c) {
    WriteStr(c->ClassName());
    WriteStr(c->Name().View());
    Name("Tag");
    WriteInteger(c->Tag());
    Name("Left");
    WriteInteger(c->Left);
    Name("Top");
    WriteInteger(c->Top);
    Name("Caption");
    WriteString(c->Caption.View());
    Name("Align");
    WriteInteger(c->Align);
    Name("Visible");
    WriteBoolean(c->Visible);
    Reference("Link", c->Link);
    Name("Font.Name");
    WriteString(c->Font->Name.View());
    Name("Font.Size");
    WriteInteger(c->Font->Size);
    Reference("Font.Source", c->Font->Source);
    Name("OnClick");
    WriteValue(classes::tagNil);
    if (auto* panel = classes::As<TTestPanel>(c)) {
      Name("BevelWidth");
      WriteInteger(panel->BevelWidth);
    }
    if (auto* label = classes::As<TTestLabel>(c)) Reference("FocusControl", label->FocusControl);
    if (auto* button = classes::As<TTestButton>(c)) {
      Name("Default");
      WriteBoolean(button->Default);
    }
    struc += std::string("\0\1", 2);
    if (auto* panel = classes::As<TTestPanel>(c)) {
      for (TTestControl* child : panel->Controls()) Component(child);
    }
    WriteListEnd();
  }

  TTestForm* form_;
};

std::string WriteByHand(TTestForm* form) {
  rtl::TMemoryStream values;
  std::string struc;
  {
    HandWriter writer(values, form);
    writer.Tree();
    struc = std::move(writer.struc);
  }
  const auto length = static_cast<int32_t>(struc.size());
  std::string out(reinterpret_cast<const char*>(&length), 4);
  return out + struc + Contents(values);
}

void Setup() {
  static const bool done = [] {
    standart::LoadCompRW();
    RegisterTreeClasses();
    return true;
  }();
  (void)done;
}

Shape ShapeOf(const benchmark::State& state) { return static_cast<Shape>(state.range(0)); }
int SizeOf(const benchmark::State& state) { return static_cast<int>(state.range(1)); }

void BM_BuildInCode(benchmark::State& state) {
  for (auto _ : state) {
    std::unique_ptr<TTestForm> form(BuildForm(ShapeOf(state), SizeOf(state)));
    benchmark::DoNotOptimize(form.get());
  }
  state.SetItemsProcessed(state.iterations() * SizeOf(state));
}

void BM_WriteByHand(benchmark::State& state) {
  Setup();
  std::unique_ptr<TTestForm> form(BuildForm(ShapeOf(state), SizeOf(state)));
  if (WriteByHand(form.get()) != Write(form.get())) {
    state.SkipWithError("the hand-written walk does not write the writer's bytes");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(WriteByHand(form.get()));
  state.SetItemsProcessed(state.iterations() * SizeOf(state));
}

void BM_WriteTree(benchmark::State& state) {
  Setup();
  std::unique_ptr<TTestForm> form(BuildForm(ShapeOf(state), SizeOf(state)));
  for (auto _ : state) benchmark::DoNotOptimize(Write(form.get()));
  state.SetItemsProcessed(state.iterations() * SizeOf(state));
}

// Reading, the destruction of the tree read left out of the time.
void BM_ReadTree(benchmark::State& state) {
  Setup();
  std::unique_ptr<TTestForm> form(BuildForm(ShapeOf(state), SizeOf(state)));
  const std::string bytes = Write(form.get());
  for (auto _ : state) {
    std::unique_ptr<classes::TPersistent> read(standart::ReadObjectFromText(nullptr, bytes));
    benchmark::DoNotOptimize(read.get());
    state.PauseTiming();
    read.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * SizeOf(state));
  state.counters["bytes"] = static_cast<double>(bytes.size());
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int shape : {kPanels, kFlat}) {
    for (int size : kSizes) b->Args({shape, size});
  }
  b->ArgNames({"shape", "components"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_BuildInCode)->Apply(Sizes);
BENCHMARK(BM_WriteByHand)->Apply(Sizes);
BENCHMARK(BM_WriteTree)->Apply(Sizes);
BENCHMARK(BM_ReadTree)->Apply(Sizes);

// Keeps the time of every run for the summary: the median of repetitions (--benchmark_repetitions) when there are
// some, else the one run.
class Summary : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string name = run.run_name.str();
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians[name] = run.GetAdjustedCPUTime();
      } else if (run.run_type == Run::RT_Iteration) {
        times[name] = run.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double Time(const std::string& name) const {
    if (auto it = medians.find(name); it != medians.end()) return it->second;
    if (auto it = times.find(name); it != times.end()) return it->second;
    return std::nan("");
  }
  std::map<std::string, double> times, medians;  // by benchmark name, in the benchmark's time unit
};

std::string NameOf(const char* benchmark, int shape, int size) {
  return std::string(benchmark) + "/shape:" + std::to_string(shape) + "/components:" + std::to_string(size);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Summary summary;
  benchmark::RunSpecifiedBenchmarks(&summary);
  const auto time = [&](const char* benchmark, int shape, int size) {
    return summary.Time(NameOf(benchmark, shape, size));
  };
  // Only what the runs measured (a filter may leave some out).
  std::printf("\nGrowth exponent of the time with the number of components (1: linear, 2: quadratic):\n");
  for (const char* benchmark : {"BM_BuildInCode", "BM_WriteTree", "BM_ReadTree"}) {
    for (int shape : {kPanels, kFlat}) {
      const double t1 = time(benchmark, shape, kSizes[0]), t2 = time(benchmark, shape, kSizes[1]);
      const double t3 = time(benchmark, shape, kSizes[2]);
      if (std::isnan(t1 + t2 + t3)) continue;
      std::printf("  %-15s %-7s 1k->10k %.2f  10k->100k %.2f  1k->100k %.2f\n", benchmark, kShapeNames[shape],
                  std::log10(t2 / t1), std::log10(t3 / t2), std::log10(t3 / t1) / 2);
    }
  }
  std::printf("Writing against the hand-written walk of the same tree (time ratio):\n");
  for (int shape : {kPanels, kFlat}) {
    for (int size : kSizes) {
      const double ratio = time("BM_WriteTree", shape, size) / time("BM_WriteByHand", shape, size);
      if (!std::isnan(ratio)) std::printf("  %-7s %3dk %.2f\n", kShapeNames[shape], size / 1000, ratio);
    }
  }
  benchmark::Shutdown();
  return 0;
}
