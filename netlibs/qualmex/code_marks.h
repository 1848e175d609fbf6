// The per-code marks that decide whether a processed record is raised, ignored or just logged.
#ifndef QUALMEX_CODE_MARKS_H
#define QUALMEX_CODE_MARKS_H

#include <cstdint>
#include <new>
#include <shared_mutex>
#include <unordered_map>

namespace qualmex {

// Values match the QUALMEX_INFO_MARK field of the information block.
enum class CodeMark : uint8_t { kNone = 0, kRaise = 1, kIgnore = 2 };

// Thread-safe map from code to its mark. Writers are rare (load time); readers take a shared lock.
class CodeMarks {
 public:
  // kNone removes the mark.
  void Set(int32_t code, CodeMark mark);
  CodeMark Get(int32_t code) const;
  // Removes every mark and releases the map's memory.
  void Clear();

  // Around fork: held across it, so that the child finds no reader that it does not have. The child makes the lock
  // anew instead of unlocking it: it owns it under another thread id than the one that took it.
  void BeforeFork() { mutex_.lock(); }
  void AfterForkInParent() { mutex_.unlock(); }
  void AfterForkInChild() { new (&mutex_) std::shared_mutex(); }

 private:
  mutable std::shared_mutex mutex_;
  std::unordered_map<int32_t, CodeMark> marks_;
};

}  // namespace qualmex

#endif  // QUALMEX_CODE_MARKS_H
