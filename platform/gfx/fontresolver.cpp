#include "platform/gfx/fontresolver.h"

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>

#include "platform/gfx/textlock.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/neverdestroyed.h"

namespace gfx {
namespace {

struct NoCase {
  bool operator()(const std::string& a, const std::string& b) const { return rtl::CompareText(a, b) < 0; }
};

struct Settings {
  std::map<std::string, std::string, NoCase> substitutes;
  std::string fallback;
  std::map<std::pair<std::string, bool>, FontFace> cache;  // key: lowered face name, bold
  // Our own fontconfig configuration, made on first use. Fontconfig's process-wide state is left alone (never
  // FcFini): the host, or another library of the process, may be using fontconfig too.
  FcConfig* config = nullptr;
  bool configMade = false;

  Settings() { Reset(); }
  ~Settings() {
    if (config) FcConfigDestroy(config);
  }
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;
  void Reset() {
    substitutes = {{"MS Sans Serif", "Liberation Sans"}, {"Small Fonts", "DejaVu Sans"},
                   {"Courier New", "Liberation Mono"},   {"Courier", "Liberation Mono"},
                   {"Arial", "Liberation Sans"},         {"Times New Roman", "Liberation Serif"}};
    fallback = "DejaVu Sans";
    cache.clear();
  }
};

// Made on first use and freed by ReleaseFaceSettings, never by an exit handler. Guarded by the text engine's lock.
constinit rtl::ReleasedAtUnload<Settings> gState;

Settings& State() { return *gState; }

// Fontconfig keeps process-wide state beside the configurations (its caches, its object and language tables) that
// only FcFini frees. Once we have used fontconfig it stays loaded for the rest of the process, even when our
// library is unloaded and was its only user, so that state stays intact and reachable (not leaked) for whoever
// uses fontconfig next, and a host that calls FcFini itself finds it whole.
void KeepFontconfigLoaded() {
  Dl_info fontconfig{}, ours{};
  if (!dladdr(reinterpret_cast<void*>(&FcInitLoadConfigAndFonts), &fontconfig) || !fontconfig.dli_fname) return;
  // Fontconfig linked into our own module: pinning it would pin us.
  if (dladdr(reinterpret_cast<void*>(&KeepFontconfigLoaded), &ours) && ours.dli_fbase == fontconfig.dli_fbase) return;
  // Already loaded: only marks it never to be unloaded. The reference this takes is never given back.
  dlopen(fontconfig.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

FcConfig* Config() {
  Settings& s = State();
  if (!s.configMade) {
    s.configMade = true;
    KeepFontconfigLoaded();
    s.config = FcInitLoadConfigAndFonts();
  }
  return s.config;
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

void ReleaseFaceSettings() {
  std::lock_guard<std::recursive_mutex> guard(TextLock());
  gState.Release();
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
