#include "platform/gfx/fontresolver.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>

#include "platform/gfx/textlock.h"
#include "platform/rtl/locale.h"

namespace gfx {
namespace {

struct NoCase {
  bool operator()(const std::string& a, const std::string& b) const { return rtl::CompareText(a, b) < 0; }
};

struct Settings {
  std::map<std::string, std::string, NoCase> substitutes;
  std::string fallback;
  std::map<std::pair<std::string, bool>, FontFace> cache;  // key: lowered face name, bold
  Settings() { Reset(); }
  void Reset() {
    substitutes = {{"MS Sans Serif", "Liberation Sans"}, {"Small Fonts", "DejaVu Sans"},
                   {"Courier New", "Liberation Mono"},   {"Courier", "Liberation Mono"},
                   {"Arial", "Liberation Sans"},         {"Times New Roman", "Liberation Serif"}};
    fallback = "DejaVu Sans";
    cache.clear();
  }
};

Settings& State() {
  static Settings settings;
  return settings;
}

// Our own fontconfig configuration, released with the library. Fontconfig's process-wide state (FcFini) is left
// alone: the host, or another library of the process, may be using fontconfig too.
class FontconfigSession {
 public:
  FontconfigSession() : config_(FcInitLoadConfigAndFonts()) {}
  ~FontconfigSession() {
    if (config_) FcConfigDestroy(config_);
  }
  FcConfig* config() const { return config_; }

 private:
  FcConfig* config_;
};

FcConfig* Config() {
  static FontconfigSession session;
  return session.config();
}

// The best file fontconfig has for the family; with `exact`, only a file of that very family.
bool Match(const std::string& family, bool bold, bool exact, FontFace& out) {
  FcConfig* config = Config();
  if (!config) return false;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  bool ok = false;
  FcChar8* file = nullptr;
  FcChar8* matched = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
      FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch) {
    ok = !exact;
    for (int i = 0; exact && FcPatternGetString(match, FC_FAMILY, i, &matched) == FcResultMatch; ++i)
      if (rtl::SameText(reinterpret_cast<const char*>(matched), family)) ok = true;
    if (ok) {
      FcPatternGetString(match, FC_FAMILY, 0, &matched);
      int index = 0, weight = FC_WEIGHT_REGULAR;
      FcBool embolden = FcFalse;
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
      // For a family without a bold file fontconfig answers the regular file with the bold weight and asks for
      // emboldening: that file is not bold itself.
      FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
      out.path = reinterpret_cast<const char*>(file);
      out.index = index;
      out.family = reinterpret_cast<const char*>(matched);
      out.bold = weight >= FC_WEIGHT_DEMIBOLD && !embolden;
    }
  }
  FcPatternDestroy(match);
  return ok;
}

}  // namespace

void SetFaceSubstitute(std::string_view face, std::string_view family) {
  std::lock_guard<std::recursive_mutex> guard(TextLock());
  Settings& s = State();
  if (family.empty()) s.substitutes.erase(std::string(face));
  else s.substitutes[std::string(face)] = std::string(family);
  s.cache.clear();
}

std::vector<std::pair<std::string, std::string>> FaceSubstitutes() {
  std::lock_guard<std::recursive_mutex> guard(TextLock());
  return {State().substitutes.begin(), State().substitutes.end()};
}

void SetFallbackFamily(std::string_view family) {
  std::lock_guard<std::recursive_mutex> guard(TextLock());
  State().fallback = family;
  State().cache.clear();
}

std::string FallbackFamily() {
  std::lock_guard<std::recursive_mutex> guard(TextLock());
  return State().fallback;
}

void ResetFaceSettings() {
  std::lock_guard<std::recursive_mutex> guard(TextLock());
  State().Reset();
}

FontFace ResolveFace(std::string_view face, bool bold) {
  std::lock_guard<std::recursive_mutex> guard(TextLock());
  Settings& s = State();
  auto key = std::make_pair(rtl::LowerCase(face).ToStd(), bold);
  if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;
  FontFace found;
  auto sub = s.substitutes.find(std::string(face));
  std::string family = sub != s.substitutes.end() ? sub->second : std::string(face);
  if (!(!family.empty() && Match(family, bold, true, found)) && !Match(s.fallback, bold, true, found))
    Match("sans-serif", bold, false, found);
  s.cache.emplace(key, found);
  return found;
}

}  // namespace gfx
