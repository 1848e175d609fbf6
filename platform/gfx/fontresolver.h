// Finds the installed font file for one of the platform's face names, through fontconfig and a substitution table.
//
// The table maps face names (compared without regard to a-z case, so "Courier NEW" is "Courier New") to installed
// families; its defaults are metric-compatible faces from Debian's fonts-liberation and fonts-dejavu-core:
//   "MS Sans Serif" -> "Liberation Sans"      "Arial"           -> "Liberation Sans"
//   "Small Fonts"   -> "DejaVu Sans"          "Times New Roman" -> "Liberation Serif"
//   "Courier New"   -> "Liberation Mono"      "Courier"         -> "Liberation Mono"
// A name is looked up in the table first; the family it names (or the name itself when the table has no entry) is
// used when fontconfig knows it, else the fallback family (default "DejaVu Sans"), else whatever fontconfig offers
// for "sans-serif". Only a machine without any font comes back without a file.
//
// Settings are process-wide and guarded by the text engine's lock; changing them drops the cached answers.
// Fontconfig is used through a configuration of our own; once used, it stays loaded for the rest of the process.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gfx {

struct FontFace {
  std::string path;    // empty: no font installed at all
  int index = 0;       // face index inside the file
  std::string family;  // the family fontconfig reports for the file
  bool bold = false;   // the file itself is a bold face (otherwise bold text is emboldened)
};

// Sets the installed family for a face name; an empty family removes the entry.
void SetFaceSubstitute(std::string_view face, std::string_view family);
// The table's entries, in name order (names as first given).
std::vector<std::pair<std::string, std::string>> FaceSubstitutes();
void SetFallbackFamily(std::string_view family);
std::string FallbackFamily();
// Back to the default table and fallback.
void ResetFaceSettings();
// Frees the settings, the cached answers and our fontconfig configuration; the next use starts from the defaults.
// Part of the text engine's release (ReleaseTextEngine, textengine.h).
void ReleaseFaceSettings();

// The installed face for a face name and weight.
FontFace ResolveFace(std::string_view face, bool bold);

}  // namespace gfx
