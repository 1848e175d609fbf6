#include "numeric/numericvalues.h"

#include <memory>

namespace numeric {

namespace {

constexpr uint8_t kSharedNumberScales[kSharedNumberCount] = {2, 2, 2, 2, 3, 3, 2};

// Plain pointers and raw text variables: constant-initialised, so nothing runs before the load step or after the
// unload step.
struct SharedValues {
  TNumeric* numbers[kSharedNumberCount];
  TStub* stub;
  char* commaText;
  char* pointText;
  bool loaded;
};
constinit SharedValues shared{};

}  // namespace

void LoadNumericValues() {
  if (shared.loaded) return;
  // Build everything before publishing, so a failed allocation leaves the set unloaded and nothing leaks.
  std::unique_ptr<TNumeric> numbers[kSharedNumberCount];
  for (int i = 0; i < kSharedNumberCount; ++i)
    numbers[i] = std::make_unique<TNumeric>(kSharedNumberScales[i], rmHalfAwayFromZero);
  auto stub = std::make_unique<TStub>();
  rtl::AnsiString comma(",");
  rtl::AnsiString point(".");

  for (int i = 0; i < kSharedNumberCount; ++i) shared.numbers[i] = numbers[i].release();
  shared.stub = stub.release();
  shared.commaText = comma.Detach();
  shared.pointText = point.Detach();
  shared.loaded = true;
}

void UnloadNumericValues() {
  if (!shared.loaded) return;
  for (TNumeric*& number : shared.numbers) {
    delete number;
    number = nullptr;
  }
  delete shared.stub;
  shared.stub = nullptr;
  rtl::textraw::Release(shared.commaText);
  rtl::textraw::Release(shared.pointText);
  shared.loaded = false;
}

TNumeric* SharedNumber(int index) {
  return index >= 0 && index < kSharedNumberCount ? shared.numbers[index] : nullptr;
}

TStub* SharedStub() { return shared.stub; }
rtl::AnsiString SharedCommaText() { return rtl::AnsiString::Share(shared.commaText); }
rtl::AnsiString SharedPointText() { return rtl::AnsiString::Share(shared.pointText); }

}  // namespace numeric
