// Component trees through the object stream: writing and reading a form of panels with labels and buttons that
// refer to each other. The baseline builds the same form in code, in the same run; read the ratios.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Standart/comprw.h"
#include "Standart/comptree_test_support.h"
#include "Standart/netreader.h"
#include "Standart/netwriter.h"

namespace {

using namespace comptreetest;

// A form of `panels` panels, each parenting a label and a button; each label's FocusControl is its button, each
// button's Link the label of the panel before.
TTestForm* BuildForm(int panels) {
  auto* form = new TTestForm(nullptr);
  form->SetName("Form");
  TTestLabel* previous = nullptr;
  for (int i = 0; i < panels; ++i) {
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

std::string Write(TTestForm* form) {
  rtl::TMemoryStream data;
  standart::WriteObject(form, nullptr, data, "*");
  return std::string(reinterpret_cast<const char*>(data.Memory()), static_cast<size_t>(data.Size()));
}

void Setup() {
  static const bool done = [] {
    standart::LoadCompRW();
    RegisterTreeClasses();
    return true;
  }();
  (void)done;
}

void BM_BuildInCode(benchmark::State& state) {
  for (auto _ : state) {
    std::unique_ptr<TTestForm> form(BuildForm(static_cast<int>(state.range(0))));
    benchmark::DoNotOptimize(form.get());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 3);
}

void BM_WriteTree(benchmark::State& state) {
  Setup();
  std::unique_ptr<TTestForm> form(BuildForm(static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(Write(form.get()));
  state.SetItemsProcessed(state.iterations() * state.range(0) * 3);
}

void BM_ReadTree(benchmark::State& state) {
  Setup();
  std::unique_ptr<TTestForm> form(BuildForm(static_cast<int>(state.range(0))));
  const std::string bytes = Write(form.get());
  for (auto _ : state) {
    std::unique_ptr<classes::TPersistent> read(standart::ReadObjectFromText(nullptr, bytes));
    benchmark::DoNotOptimize(read.get());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 3);
  state.counters["bytes"] = static_cast<double>(bytes.size());
}

BENCHMARK(BM_BuildInCode)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_WriteTree)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_ReadTree)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
