/*
 * Turns typed test values into calls on a library loaded at run time and gathers what each call
 * answers. The constructor loads the library and looks up its entry points, and reports then go
 * through those pointers. A report builds an argument array, makes the call, copies the text,
 * code, reason and raised flag into a Result, then releases what it allocated. Unloading clears
 * the handle, which the destructor checks before closing and unloading.
 */
#include "tests/host.h"

#include <gtest/gtest.h>

#include "tests/library_loader.h"

namespace orbtest {

namespace {
Value Make(Value::Kind kind, int64_t number = 0, double real = 0, std::string text = {}, uint8_t rawTag = 0) {
  Value v;
  v.kind = kind;
  v.number = number;
  v.real = real;
  v.text = std::move(text);
  v.rawTag = rawTag;
  return v;
}
}  // namespace

Value I(int32_t v) { return Make(Value::Integer, v); }
Value B(bool v) { return Make(Value::Boolean, v ? 1 : 0); }
// The unsigned step keeps the stored number non-negative: byte 0xE9 becomes 233, not -23 where
// char is signed. Call casts it back to char.
Value C(char v) { return Make(Value::Char, static_cast<unsigned char>(v)); }
Value D(double v) { return Make(Value::Extended, 0, v); }
Value S(std::string v) { return Make(Value::Text, 0, 0, std::move(v)); }
Value Short(std::string v) { return Make(Value::ShortText, 0, 0, std::move(v)); }
Value Z(std::string v) { return Make(Value::CharPtr, 0, 0, std::move(v)); }
Value M(int64_t units) { return Make(Value::Currency, units); }
Value L(int64_t v) { return Make(Value::Int64, v); }
Value RawTag(uint8_t tag, intptr_t word) { return Make(Value::Raw, word, 0, {}, tag); }

namespace {
// ASSERT_NE returns from the enclosing function, which must return void, so the pointer comes back
// through `fn`. A missing symbol ends only this lookup, and the constructor goes on to the next.
template <typename Fn>
void Find(void* handle, const char* name, Fn& fn) {
  fn = reinterpret_cast<Fn>(LibrarySymbol(handle, name));
  ASSERT_NE(fn, nullptr) << name;
}
}  // namespace

Host::Host() {
  std::string error;
  handle_ = LoadLibraryAt(ORBELIN_PATH, error);
  if (!handle_) {
    ADD_FAILURE() << "cannot load " << ORBELIN_PATH << ": " << error;
    return;
  }
  Find(handle_, "InitMonitor", init_);
  Find(handle_, "GetReport", getReport_);
  Find(handle_, "CloseMonitor", close_);
  Find(handle_, "OrbLastError", lastError_);
  Find(handle_, "OrbLastReportRaised", lastRaised_);
  Find(handle_, "OrbNewText", newText_);
  Find(handle_, "OrbReleaseText", releaseText_);
  Find(handle_, "OrbTextLength", textLength_);
  Find(handle_, "OrbNewArgs", newArgs_);
  Find(handle_, "OrbReleaseArgs", releaseArgs_);
  Find(handle_, "OrbSetInteger", setInteger_);
  Find(handle_, "OrbSetBoolean", setBoolean_);
  Find(handle_, "OrbSetChar", setChar_);
  Find(handle_, "OrbSetExtended", setExtended_);
  Find(handle_, "OrbSetText", setText_);
  Find(handle_, "OrbSetShortText", setShortText_);
  Find(handle_, "OrbSetCharPtr", setCharPtr_);
  Find(handle_, "OrbSetCurrency", setCurrency_);
  Find(handle_, "OrbSetInt64", setInt64_);
}

Host::~Host() {
  if (handle_) {
    Close();
    Unload();
  }
}

void Host::Init() { init_(); }

void Host::Close() { close_(); }

// The handle is cleared before unloading, so a second call returns true at once and the destructor
// does nothing more.
bool Host::Unload() {
  if (!handle_) return true;
  void* handle = handle_;
  handle_ = nullptr;
  return UnloadLibrary(handle, ORBELIN_PATH);
}

Result Host::Report(const std::string& configFile, uint8_t kind, const std::vector<Value>& args) {
  char* config = newText_(configFile.data(), configFile.size());
  Result r = Call(config, kind, args);
  releaseText_(config);
  return r;
}

Result Host::ReportWithPlainPath(const std::string& configFile, uint8_t kind) {
  return Call(configFile.c_str(), kind, {});
}

Result Host::ReportIntoThePathText(const std::string& configFile, uint8_t kind) {
  char* text = newText_(configFile.data(), configFile.size());
  OrbVarRec* array = newArgs_(1);
  // The element borrows the same pointer that serves as path and result variable, without taking a
  // reference.
  array[0].Value.Text = text;
  array[0].Tag = ORB_VK_STRING;
  Result r;
  // A sentinel, so a call that never writes the code shows up as -12345 rather than as a plausible
  // 0.
  r.code = -12345;
  getReport_(text, kind, array, &text, &r.code);
  r.text.assign(text ? text : "", textLength_(text));
  r.reason = lastError_();
  r.raised = lastRaised_() != 0;
  // `text` is released as the call left it, which may no longer be the pointer passed in.
  releaseText_(text);
  array[0] = OrbVarRec{};  // the array never held a reference of its own
  releaseArgs_(array);
  return r;
}

Result Host::Call(const char* config, uint8_t kind, const std::vector<Value>& args) {
  OrbVarRec* array = newArgs_(args.size());
  for (size_t i = 0; i < args.size(); ++i) {
    const Value& v = args[i];
    int32_t rc = 0;
    switch (v.kind) {
      case Value::Integer: rc = setInteger_(array, i, static_cast<int32_t>(v.number)); break;
      case Value::Boolean: rc = setBoolean_(array, i, static_cast<int32_t>(v.number)); break;
      case Value::Char: rc = setChar_(array, i, static_cast<char>(v.number)); break;
      case Value::Extended: rc = setExtended_(array, i, v.real); break;
      case Value::Text: rc = setText_(array, i, v.text.data(), v.text.size()); break;
      case Value::ShortText: rc = setShortText_(array, i, v.text.data(), v.text.size()); break;
      // The string belongs to `args`, which outlives the report call, so the pointer stays valid
      // even if the element only borrows it.
      case Value::CharPtr: rc = setCharPtr_(array, i, v.text.c_str()); break;
      case Value::Currency: rc = setCurrency_(array, i, v.number); break;
      case Value::Int64: rc = setInt64_(array, i, v.number); break;
      case Value::Raw:
        // Written directly, past the setters, so a test can pass any tag and word; rc stays 0.
        array[i].Value.Word = static_cast<intptr_t>(v.number);
        array[i].Tag = v.rawTag;
        break;
    }
    // A refused value is recorded as a failure, but the report is still requested.
    EXPECT_EQ(rc, 0);
  }
  char* text = nullptr;
  Result r;
  r.code = -12345;
  getReport_(config, kind, array, &text, &r.code);
  r.text.assign(text ? text : "", textLength_(text));
  r.reason = lastError_();
  r.raised = lastRaised_() != 0;
  releaseText_(text);
  // Raw elements are blanked before the array is released: a text tag with word 5 could otherwise
  // be taken for a text at address 5.
  for (size_t i = 0; i < args.size(); ++i)
    if (args[i].kind == Value::Raw) array[i] = OrbVarRec{};  // nothing of ours to release
  releaseArgs_(array);
  return r;
}

}  // namespace orbtest

