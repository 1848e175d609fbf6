#include "platform/gfx/savefile.h"

#include <unistd.h>

namespace gfx {

void SaveReplacing(const rtl::AnsiString& path, const std::function<void(rtl::TStream&)>& write) {
  ::unlink(path.c_str());  // a missing file or a folder of that name is left to the create below to report
  rtl::TFileStream file(path, rtl::TFileStream::fmCreate);
  write(file);
}

}  // namespace gfx
