#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <cerrno>
#include <string>

#include "platform/rtl/codepagetable.h"

namespace rtl {

std::unique_ptr<CodePageTable> BuildCodePageTable(int page) {
  const std::string name = "CP" + std::to_string(page);
  iconv_t cd = iconv_open("UTF-32LE", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
  auto t = std::make_unique<CodePageTable>();
  t->page = page;
  for (int b = 0; b < 256; ++b) {
    char in = static_cast<char>(b);
    char* inp = &in;
    size_t inLeft = 1;
    unsigned char out[8];
    char* outp = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char32_t cp = 0xFFFD;
    errno = 0;
    bool converted = iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1);
    // A converter that keeps a letter back for a combining mark that may follow (1258) gives it up now.
    if (converted) converted = iconv(cd, nullptr, nullptr, &outp, &outLeft) != static_cast<size_t>(-1);
    if (converted && outLeft == 4)
      cp = out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<char32_t>(out[3]) << 24);
    else if (!converted && errno == EINVAL)
      t->systemCapable = false;  // the first byte of a longer character
    t->toUnicode[b] = cp;
  }
  iconv_close(cd);
  // The Unicode case rules of the C library; without them only a to z have cases.
  locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  CompleteCodePageTable(
      *t, [loc](char32_t cp) -> char32_t { return loc ? towupper_l(cp, loc) : (cp >= 'a' && cp <= 'z' ? cp - 32 : cp); },
      [loc](char32_t cp) -> char32_t { return loc ? towlower_l(cp, loc) : (cp >= 'A' && cp <= 'Z' ? cp + 32 : cp); });
  if (loc) freelocale(loc);
  return t;
}

}  // namespace rtl
