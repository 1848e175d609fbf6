// The keyboard layouts of the terminals: the letters a key types come from the library's own tables, chosen by a
// language code, so that a terminal types Cyrillic, Baltic or Polish letters whatever layout the system has active.
// Keys arrive as virtual key codes by physical key; VirtualKeyToChar turns one into a single-byte character in the
// code page of the layout in force.
//
// Each layout is a 46-character single-byte text aligned position by position with the reference text (the ENG
// layout): positions 1 to 10 the digit row, 11 to 46 the minus key, space and the letter and punctuation keys.
//
// The settings are library-wide and belong to the thread that owns the windows; nothing in the library changes them.
#pragma once

#include <cstdint>
#include <string_view>

namespace components {

struct TKeyboardLayout {
  std::string_view name;  // "ENG", "RUS", "UKR", "BUL", "LIT" or "Alt"
  int codePage;           // of `chars`: 1250, 1251, 1257, or 1252 for the plain ASCII layout
  std::string_view chars; // 46 bytes
};

inline constexpr int kLayoutLength = 46;

// Language of the first layout (Russian) and of the second (English), as the system's primary language
// identifiers; only the low 9 bits count.
extern int FirstLayoutLang;
extern int SecondLayoutLang;
// Letters come from the second layout.
extern bool SecondLayoutActive;
// When false, layout characters are lowered to small letters with the case rule of the layout's own code page (the
// system's rule would turn the letters of a layout in another code page into other characters).
extern bool UpperCaseLetters;

// The layout of a language code (low 9 bits): 2 BUL, 21 Polish Alt, 25 and 35 RUS, 34 UKR, 38 Latvian Alt, 39 LIT,
// any other ENG.
const TKeyboardLayout& LayoutOfLanguage(int language);
// The layout VirtualKeyToChar uses now: the second one's when SecondLayoutActive, else the first one's.
const TKeyboardLayout& ActiveLayout();

// The reference character of a virtual key: space, digits and letters stand for themselves; 186 ';', 187 '=',
// 188 ',', 189 '-', 190 '.', 191 '?', 219 '(', 220 '/', 221 ')', 222 '"'; 0 for every other key.
char ReferenceCharOf(int virtualKey);

// The character the key types in the active layout: for a key whose reference character sits at position 11 or
// beyond in the reference text, the layout's character there (lowered unless UpperCaseLetters); a digit, or '='
// which the reference lacks, itself; the numeric-pad keys 106 to 111 "*", "+", "|", "-", ".", "/"; 0 for every
// other key.
char VirtualKeyToChar(int virtualKey);

}  // namespace components
