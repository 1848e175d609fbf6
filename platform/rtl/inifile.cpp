/*
 * Reads INI text into a list of sections, each with its entries in file order, and answers lookups
 * from that list. The constructor loads a file's bytes and FromText takes them from the caller;
 * both hand them to Parse, which does all the splitting, trimming and removal of repeats. After
 * that the read methods only search, going through FindSection, and fall back to the caller's
 * default.
 */
#include "platform/rtl/inifile.h"

#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

#include "platform/rtl/exception.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/strutils.h"

namespace rtl {
namespace {

constexpr size_t kMaxIniBytes = 16u << 20;
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The casts matter where char is signed: a byte from 0x80 up, such as a Cyrillic letter, would be
// negative there and be trimmed as a blank.
std::string_view TrimView(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

}  // namespace

TIniFile::TIniFile(const AnsiString& path) : path_(path) {
  std::string text;
  try {
    TFileStream file(path, TFileStream::fmOpenRead);
    char buf[65536];
    int32_t n;
    // The last chunk is cut to the room left: with 16777000 bytes held, only 216 more are taken,
    // which makes exactly 16 MiB.
    while (text.size() < kMaxIniBytes && (n = file.Read(buf, sizeof buf)) > 0)
      text.append(buf, std::min(static_cast<size_t>(n), kMaxIniBytes - text.size()));
  } catch (const EFOpenError&) {
    // A missing or unreadable file reads as an empty one.
  }
  Parse(text);
}

TIniFile TIniFile::FromText(std::string_view text) {
  TIniFile ini;
  ini.Parse(text);
  return ini;
}

// The views point into the caller's text, but names, keys and values are copied into strings, so
// the text may go away after the call.
void TIniFile::Parse(std::string_view text) {
  // A UTF-8 byte-order mark (editors write one) is no part of the first line.
  if (text.starts_with(kUtf8ByteOrderMark)) text.remove_prefix(kUtf8ByteOrderMark.size());
  // Names seen so far, folded to upper case (the same folding as AnsiSameText), so that a file of many sections
  // or keys is read in linear time.
  std::unordered_map<std::string, size_t> sectionIndex;
  // Runs parallel to sections_: the same index serves both, so the two must grow together.
  std::vector<std::unordered_set<std::string>> knownKeys;
  Section* current = nullptr;
  std::unordered_set<std::string>* currentKeys = nullptr;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = TrimView(text.substr(pos, end - pos));
    // For "\r\n" the next round starts at '\n' and finds an empty line, which is skipped.
    pos = end + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      size_t close = line.find(']');
      // Text after ']' is ignored. Without a ']' the rest of the line is the name, so "[abc" opens
      // section "abc".
      std::string_view name = TrimView(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1));
      auto [it, added] = sectionIndex.try_emplace(AnsiUpperCase(name).ToStd(), sections_.size());
      if (added) {
        sections_.push_back(Section{std::string(name), {}});
        knownKeys.emplace_back();
      }
      // Set again at each header, because push_back may have moved the elements that the old
      // pointers referred to.
      current = &sections_[it->second];
      currentKeys = &knownKeys[it->second];
      continue;
    }
    // Keys ahead of the first section header belong to no section and are dropped.
    if (!current) continue;
    // The first '=' splits the line, so a value may itself contain '='.
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view key = TrimView(line.substr(0, eq));
    std::string_view value = TrimView(line.substr(eq + 1));
    // The length check keeps a lone quote from counting as both ends. Blanks inside the quotes
    // survive, since trimming came before.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    // A repeated section adds only keys the first one lacked; a repeated key keeps its first value.
    if (currentKeys->insert(AnsiUpperCase(key).ToStd()).second)
      current->entries.push_back(Entry{std::string(key), std::string(value)});
  }
}

const TIniFile::Section* TIniFile::FindSection(std::string_view name) const {
  for (const Section& s : sections_)
    if (AnsiSameText(s.name, name)) return &s;
  return nullptr;
}

// A key that is present with an empty value yields the empty text, not the default.
AnsiString TIniFile::ReadString(std::string_view section, std::string_view key, const AnsiString& defaultValue) const {
  const Section* s = FindSection(section);
  if (!s) return defaultValue;
  for (const Entry& e : s->entries)
    if (AnsiSameText(e.key, key)) return AnsiString(e.value);
  return defaultValue;
}

int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const {
  // The empty default makes a missing key fail the conversion, so it ends in defaultValue just as
  // a malformed number does.
  AnsiString text = ReadString(section, key, AnsiString());
  int32_t value;
  return TryStrToInt(text.View(), value) ? value : defaultValue;
}

bool TIniFile::SectionExists(std::string_view section) const { return FindSection(section) != nullptr; }

// An unknown section and one without keys both give an empty list.
std::vector<AnsiString> TIniFile::ReadSection(std::string_view section) const {
  std::vector<AnsiString> keys;
  if (const Section* s = FindSection(section))
    for (const Entry& e : s->entries) keys.emplace_back(e.key);
  return keys;
}

}  // namespace rtl
