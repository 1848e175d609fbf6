/*
 * Keeps one mark per code in a map behind a shared mutex: lookups can overlap, changes run alone.
 * kNone is never stored; setting it erases the entry, and absent codes read as kNone.
 */
#include "netlibs/qualmex/code_marks.h"

#include <mutex>

namespace qualmex {

void CodeMarks::Set(int32_t code, CodeMark mark) {
  std::unique_lock lock(mutex_);
  if (mark == CodeMark::kNone) {
    marks_.erase(code);
  } else {
    marks_[code] = mark;
  }
}

CodeMark CodeMarks::Get(int32_t code) const {
  std::shared_lock lock(mutex_);
  auto it = marks_.find(code);
  return it == marks_.end() ? CodeMark::kNone : it->second;
}

void CodeMarks::Clear() {
  std::unique_lock lock(mutex_);
  std::unordered_map<int32_t, CodeMark>().swap(marks_);  // an empty map owns no memory
}

}  // namespace qualmex
