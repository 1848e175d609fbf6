// INI reader with the platform's rules: sections in square brackets and key=value lines; sections and keys are
// found without regard to letter case (under the system code page); keys and values are trimmed of blanks and
// control characters, and a value wrapped in one pair of matching quotes loses them; the first of two equal keys in
// a section wins (and the first of two equal sections); lines starting with ';' are comments; a line without '=' is
// ignored. A missing file, section or key yields the default. Bytes are taken as they stand (texts in the system
// code page, nothing converted); a UTF-8 byte-order mark at the start of the file is skipped. The file is read
// once, at construction; files above 16 MiB are read as far as that limit.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/ansistring.h"

namespace rtl {

class TIniFile {
 public:
  // `path` as hosts write it (filepath.h); the file is named through filesystem.h.
  explicit TIniFile(const AnsiString& path);
  // Parses the given bytes as an INI file (no file access).
  static TIniFile FromText(std::string_view text);

  const AnsiString& FileName() const { return path_; }
  AnsiString ReadString(std::string_view section, std::string_view key, const AnsiString& defaultValue) const;
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const;
  bool SectionExists(std::string_view section) const;
  std::vector<AnsiString> ReadSection(std::string_view section) const;  // its keys, in file order

 private:
  TIniFile() = default;
  void Parse(std::string_view text);
  struct Entry {
    std::string key, value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };
  const Section* FindSection(std::string_view name) const;
  AnsiString path_;
  std::vector<Section> sections_;
};

}  // namespace rtl
