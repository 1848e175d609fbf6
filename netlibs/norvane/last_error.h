// The per-thread text of the last failure, read through NvGetLastError, and the guard every C entry point runs
// its body in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <string>

namespace norvane {

// Longer texts are cut to one byte less, for the terminating zero.
inline constexpr size_t kLastErrorCapacity = 4096;

void ClearLastError();
void SetLastError(std::string text);
const char* LastErrorText();

// Runs body(error) -> bool. Answers 1 on success (error text cleared), 0 on failure or on any exception (error
// text set). Nothing is thrown out of it.
template <typename Body>
int32_t GuardedCall(Body&& body) noexcept {
  ClearLastError();
  try {
    std::string error;
    if (body(error)) return 1;
    SetLastError(error.empty() ? "unknown failure" : std::move(error));
  } catch (const std::bad_alloc&) {
    SetLastError("out of memory");
  } catch (const std::exception& e) {
    SetLastError(e.what());
  } catch (...) {
    SetLastError("unexpected failure");
  }
  return 0;
}

}  // namespace norvane
