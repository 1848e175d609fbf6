// Helpers shared by the library's tests: error records, short texts, temporary folders and log reading.
#ifndef QUALMEX_QUALMEX_TEST_SUPPORT_H
#define QUALMEX_QUALMEX_TEST_SUPPORT_H

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <random>
#include <stdexcept>
#include <stdlib.h>
#include <string>
#include <utility>
#include <vector>

#include "qualmex32.h"

namespace qualmex::testing {

using Record = std::array<unsigned char, QUALMEX_ERROR_REC_SIZE>;

inline void PutU32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

inline uint32_t GetU32(const unsigned char* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

inline void PutShortText(unsigned char* field, const std::string& text) {
  if (text.size() > 255) throw std::length_error("short text longer than 255");
  field[0] = static_cast<unsigned char>(text.size());
  std::memcpy(field + 1, text.data(), text.size());
}

inline std::string GetShortText(const unsigned char* field) {
  return {reinterpret_cast<const char*>(field + 1), field[0]};
}

// The fields of a record to build; setters chain: RecordFields{}.Code(331).Message("text").
struct RecordFields {
  RecordFields& Code(int32_t v) { code = v; return *this; }
  RecordFields& Message(std::string v) { message = std::move(v); return *this; }
  RecordFields& Exception(std::string v) { exception = std::move(v); return *this; }
  RecordFields& CallerContext(uint32_t v) { callerContext = v; return *this; }
  RecordFields& ExceptionAddress(uint32_t v) { exceptionAddress = v; return *this; }
  RecordFields& OsError(uint32_t v) { osError = v; return *this; }

  int32_t code = 0;
  std::string message;
  std::string exception;
  uint32_t callerContext = 0;
  uint32_t exceptionAddress = 0;
  uint32_t osError = 0;
};

inline Record MakeRecord(const RecordFields& f) {
  Record r{};
  PutU32(r.data() + QUALMEX_REC_SIZE_FIELD, QUALMEX_ERROR_REC_SIZE);
  PutU32(r.data() + QUALMEX_REC_CODE, static_cast<uint32_t>(f.code));
  PutShortText(r.data() + QUALMEX_REC_MESSAGE, f.message);
  PutShortText(r.data() + QUALMEX_REC_EXCEPTION, f.exception);
  PutU32(r.data() + QUALMEX_REC_CALLER_CONTEXT, f.callerContext);
  PutU32(r.data() + QUALMEX_REC_EXCEPTION_ADDRESS, f.exceptionAddress);
  PutU32(r.data() + QUALMEX_REC_OS_ERROR, f.osError);
  return r;
}

// Processes a record with just a code and a message; returns the raise flag.
inline uint8_t Process(int32_t code, const std::string& message) {
  const Record r = MakeRecord(RecordFields{}.Code(code).Message(message));
  uint8_t flag = 0xEE;
  ProcessErrorRec(r.data(), &flag, 0);
  return flag;
}

inline std::vector<unsigned char> ShortPath(const std::string& path) {
  std::vector<unsigned char> s(1 + path.size());
  s[0] = static_cast<unsigned char>(path.size());
  std::memcpy(s.data() + 1, path.data(), path.size());
  return s;
}

inline int32_t PointLog(const std::string& path, int32_t maxFileSize = 1048576, int32_t maxLineSize = 65536) {
  return SetLogFileInfo(0, ShortPath(path).data(), maxFileSize, maxLineSize);
}

inline std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// What the tests ask the system (system_testing_posix.cpp / _win32.cpp). One readable page followed by one that
// faults on any touch; null when the system refuses. `page` receives the page size.
void* MapPageBeforeGuard(size_t& page);
void UnmapPageBeforeGuard(void* area, size_t page);
// True under Wine, which differs from Windows in a few file semantics.
bool RunningUnderWine();

// A fresh folder under the system's temporary folder, removed with its content on destruction.
class TempFolder {
 public:
  TempFolder() {
    std::random_device random;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const std::filesystem::path candidate =
          std::filesystem::temp_directory_path() / ("qualmex-" + std::to_string(random()));
      std::error_code error;
      if (std::filesystem::create_directory(candidate, error)) path_ = candidate;
    }
  }
  ~TempFolder() {
    std::error_code ignored;
    if (path_.empty()) return;
#ifdef _WIN32
    // The library's log may still be open in the folder, and Windows removes no folder that holds an open file:
    // the log is pointed at a file outside it first.
    PointLog((std::filesystem::temp_directory_path() / "qualmex-tests-idle.log").string());
#endif
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string File(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace qualmex::testing

#endif  // QUALMEX_QUALMEX_TEST_SUPPORT_H
