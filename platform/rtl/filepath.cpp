/*
 * Cuts paths by one backward search for the last separator. The extractors return views into the
 * caller's text, which must outlive them; ChangeFileExt builds a new string.
 */
#include "platform/rtl/filepath.h"

namespace rtl {
namespace {

constexpr std::string_view kExtensionOrPathEnds = ".\\/:";

}  // namespace

std::string_view ExtractFileName(std::string_view path) {
  // A path ending in a separator gives an empty name, since substr accepts a start equal to the
  // size.
  const size_t end = path.find_last_of(kPathEnds);
  return end == std::string_view::npos ? path : path.substr(end + 1);
}

std::string_view ExtractFilePath(std::string_view path) {
  const size_t end = path.find_last_of(kPathEnds);
  return end == std::string_view::npos ? std::string_view() : path.substr(0, end + 1);
}

std::string_view WithoutFileExt(std::string_view path) {
  const size_t last = path.find_last_of(kExtensionOrPathEnds);
  return last != std::string_view::npos && path[last] == '.' ? path.substr(0, last) : path;
}

AnsiString ChangeFileExt(std::string_view path, std::string_view extension) {
  return AnsiString(WithoutFileExt(path)) + extension;
}

}  // namespace rtl
