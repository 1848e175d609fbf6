// text_extent FONTTYPE TEXT [FONTTYPE TEXT...]: prints "cx cy" per label, the extent of the text in the bold font
// of the kind (the font table's face and size), as the hall plan drawing measures it. The hall plan tests measure
// through this program so that their own process keeps no font state beside that of the library it loads.
#include <cstdio>
#include <cstdlib>

#include "components/fonttype.h"
#include "platform/gfx/textengine.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc % 2 == 0) {
    std::fputs("usage: text_extent FONTTYPE TEXT [FONTTYPE TEXT...]\n", stderr);
    return 2;
  }
  for (int i = 1; i + 1 < argc; i += 2) {
    const components::TFontTableEntry* entry = components::FontTableEntry(static_cast<uint8_t>(std::atoi(argv[i])));
    if (!entry) entry = components::FontTableEntry(components::ftProp13);
    gfx::TFont font;
    font.SetName(rtl::AnsiString(entry->face));
    font.SetSize(entry->size);
    font.SetBold(true);
    const gfx::TSize extent = gfx::TextExtent(font, argv[i + 1]);
    std::printf("%d %d\n", extent.cx, extent.cy);
  }
  gfx::ReleaseTextEngine();  // as the library's unload step does: nothing of fontconfig's is left at exit
  return 0;
}
