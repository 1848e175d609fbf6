// orbelin-report: a host program for liborbelin. It loads the library by path, as any host would, asks for one
// report and prints the result code and text.
//
//   orbelin-report [--lib PATH] [--raw] [--codepage N] CONFIG KIND [ARG...]
#include <dlfcn.h>
#include <iconv.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "include/orbelin.h"
#include "platform/rtl/filepath.h"
#include "platform/rtl/filesystem.h"
#include "platform/rtl/locale.h"
#include "tools/orbelin-report/typedargs.h"

namespace {

// Goes to standard output with status 0 for --help, and to standard error with status 2 when the
// command line cannot be used.
constexpr const char* kUsage =
    "usage: orbelin-report [--lib PATH] [--raw] [--codepage N] CONFIG KIND [ARG...]\n"
    "  CONFIG  the configuration file ([Config] Station, Server; [Norvane] NAME=host:port)\n"
    "  KIND    a report kind by name (rkCashDate ... rkHallPlanID) or number (0..255)\n"
    "  ARG     i:INT32  b:0|1  c:CHAR  d:FLOAT (extended)  m:AMOUNT (currency)  l:INT64  s:TEXT\n"
    "  --lib PATH     the library to load (default: liborbelin.so.7 next to this program, else the installed one)\n"
    "  --raw          take CONFIG, s: and c: and print the text as bytes of the code page, unconverted\n"
    "  --codepage N   the system code page of texts, the library's too (default: ORB_CODEPAGE or 1251)\n"
    "CONFIG, s: and c: are converted from the terminal's encoding (the locale's; UTF-8 when it names none) into\n"
    "the code page, and the text back. Paths may use / as well as \\.\n"
    "Prints 'code: N' and the text; for a hall plan (rkHallPlan PLAN NUMBER s:FOLDER) also the paths and sizes of\n"
    "the picture files written. Exit status: 0 when the report call returned, 1 when it raised an error,\n"
    "2 for bad usage, 3 when the library could not be loaded.\n";

// The library's entry points, found by name.
struct Library {
  // The fields below take their types from the declarations in orbelin.h through decltype, which
  // does not evaluate the names, so the program needs no link to the library while the pointers
  // still carry the header's signatures. They stay null until Load fills them and must not be
  // called after dlclose.
  void* handle = nullptr;
  decltype(&InitMonitor) initMonitor = nullptr;
  decltype(&GetReport) getReport = nullptr;
  decltype(&CloseMonitor) closeMonitor = nullptr;
  decltype(&OrbLastError) lastError = nullptr;
  decltype(&OrbLastReportRaised) lastRaised = nullptr;
  decltype(&OrbReportKindByName) kindByName = nullptr;
  decltype(&OrbNewArgs) newArgs = nullptr;
  decltype(&OrbReleaseArgs) releaseArgs = nullptr;
  decltype(&OrbNewText) newText = nullptr;
  decltype(&OrbReleaseText) releaseText = nullptr;
  decltype(&OrbTextLength) textLength = nullptr;
  decltype(&OrbSetInteger) setInteger = nullptr;
  decltype(&OrbSetBoolean) setBoolean = nullptr;
  decltype(&OrbSetChar) setChar = nullptr;
  decltype(&OrbSetExtended) setExtended = nullptr;
  decltype(&OrbSetText) setText = nullptr;
  decltype(&OrbSetCurrency) setCurrency = nullptr;
  decltype(&OrbSetInt64) setInt64 = nullptr;
};

// Fn is deduced from the Library field passed in, so the symbol is cast to that field's own type.
// The cast cannot check the library's real signature; only the name is looked up.
template <typename Fn>
bool Find(void* handle, const char* name, Fn& fn) {
  fn = reinterpret_cast<Fn>(dlsym(handle, name));
  if (!fn) std::fprintf(stderr, "orbelin-report: the library lacks %s\n", name);
  return fn != nullptr;
}

// Opens the library and resolves its entry points. The chain of && stops at the first name that is
// absent, so one message is printed and the later fields stay null; main then ends with status 3
// before calling any of them.
bool Load(const std::string& path, Library& lib) {
  // RTLD_NOW resolves undefined functions here, so an unmet dependency shows up as a load error
  // with dlerror's text, not in the middle of a report. RTLD_LOCAL keeps the library's symbols
  // from serving libraries loaded later.
  lib.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib.handle) {
    std::fprintf(stderr, "orbelin-report: cannot load %s: %s\n", path.c_str(), dlerror());
    return false;
  }
  void* h = lib.handle;
  return Find(h, "InitMonitor", lib.initMonitor) && Find(h, "GetReport", lib.getReport) &&
         Find(h, "CloseMonitor", lib.closeMonitor) && Find(h, "OrbLastError", lib.lastError) &&
         Find(h, "OrbLastReportRaised", lib.lastRaised) && Find(h, "OrbReportKindByName", lib.kindByName) &&
         Find(h, "OrbNewArgs", lib.newArgs) && Find(h, "OrbReleaseArgs", lib.releaseArgs) &&
         Find(h, "OrbNewText", lib.newText) && Find(h, "OrbReleaseText", lib.releaseText) &&
         Find(h, "OrbTextLength", lib.textLength) && Find(h, "OrbSetInteger", lib.setInteger) &&
         Find(h, "OrbSetBoolean", lib.setBoolean) && Find(h, "OrbSetChar", lib.setChar) &&
         Find(h, "OrbSetExtended", lib.setExtended) && Find(h, "OrbSetText", lib.setText) &&
         Find(h, "OrbSetCurrency", lib.setCurrency) && Find(h, "OrbSetInt64", lib.setInt64);
}

// The library next to this program (the build folder's layout), or else the name alone, which the loader looks up
// in this program's run path (the installed library folder) and the system's folders.
std::string DefaultLibraryPath() {
  char self[PATH_MAX];
  // readlink does not end the path with a zero, so the returned length n is what delimits it
  // below.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "liborbelin.so.7";
  std::string beside(self, static_cast<size_t>(n));
  // Keeps the folder with its final slash: "/opt/x/orbelin-report" becomes "/opt/x/". Without a
  // slash, rfind's npos plus 1 is 0 and the string becomes empty.
  beside.resize(beside.rfind('/') + 1);
  beside += "liborbelin.so.7";
  return access(beside.c_str(), F_OK) == 0 ? beside : "liborbelin.so.7";
}

// Converts between the terminal's encoding and the system code page; bytes that do not convert are kept as they are.
std::string Convert(const std::string& text, const std::string& to, const std::string& from) {
  iconv_t cd = iconv_open(to.c_str(), from.c_str());
  // An encoding name that iconv does not know, such as one made from a mistyped --codepage, leaves
  // the text unconverted and raises no error.
  if (cd == reinterpret_cast<iconv_t>(-1)) return text;
  std::string out;
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  while (inLeft > 0) {
    char buffer[4096];
    char* outp = buffer;
    size_t outLeft = sizeof buffer;
    // iconv moves `in` and `inLeft` past what it used. When the buffer is full it fails with
    // E2BIG, which is no error here: the filled part is appended and the next round goes on with
    // an empty buffer.
    const size_t rc = iconv(cd, &in, &inLeft, &outp, &outLeft);
    out.append(buffer, static_cast<size_t>(outp - buffer));
    // Any other failure leaves `in` at the byte that stopped it. Copying that byte and stepping
    // over it guarantees progress, so the loop ends; an arrow that takes three bytes in UTF-8 and
    // is absent from the target page comes out as those same three bytes.
    if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
      out.push_back(*in);  // not convertible: keep the byte
      ++in;
      --inLeft;
    }
  }
  iconv_close(cd);
  return out;
}

// Stores argument i, counted from 0, through the setter for its tag. The setters answer 0 on
// success, so false means failure, which main reports as lack of memory; ParseTypedArg lets no
// other tag through to the default. Currency is passed on in units of 1/10000, as it was parsed.
bool Fill(Library& lib, OrbVarRec* args, size_t i, const orbreport::TypedArg& a) {
  switch (a.kind) {
    case 'i': return lib.setInteger(args, i, static_cast<int32_t>(a.number)) == 0;
    case 'b': return lib.setBoolean(args, i, static_cast<int32_t>(a.number)) == 0;
    case 'c': return lib.setChar(args, i, static_cast<char>(a.number)) == 0;
    case 'd': return lib.setExtended(args, i, a.real) == 0;
    case 'm': return lib.setCurrency(args, i, a.number) == 0;
    case 'l': return lib.setInt64(args, i, a.number) == 0;
    case 's': return lib.setText(args, i, a.text.data(), a.text.size()) == 0;
    default: return false;
  }
}

// The terminal's encoding as the locale names it; UTF-8 when it names none (the C locale's plain ASCII).
std::string TerminalCharset() {
  // Only the character type category follows the user's locale. Numbers keep the C locale's
  // decimal point, so d:2.5 parses the same under a locale that writes a comma.
  std::setlocale(LC_CTYPE, "");
  const std::string codeset = nl_langinfo(CODESET);
  return codeset.empty() || codeset == "ANSI_X3.4-1968" ? "UTF-8" : codeset;
}

// A hall plan's text is the JPEG file's name; the BMP file lies beside it. The library joins the folder given as
// argument 3 as it is, so the files lie in the folder part of that text: all of "out/n1/", the "out/" of "out/n1"
// (whose files are "out/n1bar2.bmp" and .jpg). Paths are shown in the terminal's form.
void ShowPictures(const std::vector<orbreport::TypedArg>& typed, const std::string& jpegName, bool raw,
                  const std::string& terminal, const std::string& charset) {
  // Leaves quietly unless the third argument is a text, the folder. The length test also keeps
  // size() - 4 below from wrapping around.
  if (typed.size() < 3 || typed[2].kind != 's' || jpegName.size() < 4) return;
  const std::string jpeg = std::string(rtl::ExtractFilePath(typed[2].text)) + jpegName;
  // Swaps the last four characters for the other extension: "out/n1bar2.jpg" gives
  // "out/n1bar2.bmp".
  const std::string bmp = jpeg.substr(0, jpeg.size() - 4) + ".bmp";
  for (const std::string& path : {bmp, jpeg}) {
    struct stat info {};
    // Two forms of one path: `path` stays in the system code page, which ToFileSystemPath is given
    // for the lookup, and `shown` is only for printing.
    const std::string shown = raw ? path : Convert(path, terminal, charset);
    if (stat(rtl::ToFileSystemPath(path).c_str(), &info) == 0)
      std::printf("picture: %s (%lld bytes)\n", shown.c_str(), static_cast<long long>(info.st_size));
    else
      std::printf("picture: %s (missing)\n", shown.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string libPath;
  bool raw = false;
  const char* envPage = std::getenv("ORB_CODEPAGE");
  // An empty ORB_CODEPAGE counts as unset. A --codepage option read later replaces either value.
  std::string codePage = envPage && *envPage ? envPage : "1251";
  std::vector<std::string> positional;
  // Options are recognised anywhere, also after CONFIG and KIND. One that needs a value but stands
  // last fails its i + 1 test and falls through to the unknown option message. A token with a
  // single dash is kept as positional.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--lib" && i + 1 < argc) {
      libPath = argv[++i];
    } else if (a == "--codepage" && i + 1 < argc) {
      codePage = argv[++i];
    } else if (a == "--raw") {
      raw = true;
    } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
      std::fprintf(stderr, "orbelin-report: unknown option %s\n%s", a.c_str(), kUsage);
      return 2;
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // The name iconv knows the page by: "1251" becomes "CP1251". The bare number goes to the library
  // through the environment, which has to be set before Load below.
  const std::string charset = "CP" + codePage;
  // The library reads its code page from the environment when it starts; paths are named in the same page here.
  setenv("ORB_CODEPAGE", codePage.c_str(), 1);
  rtl::SetSystemCodePage(std::atoi(codePage.c_str()));
  const std::string terminal = TerminalCharset();
  const std::string configFile = raw ? positional[0] : Convert(positional[0], charset, terminal);
  std::vector<orbreport::TypedArg> typed;
  for (size_t i = 2; i < positional.size(); ++i) {
    std::string error;
    std::string token = positional[i];
    // Only the value after the tag is converted, and this must come before parsing, because c:
    // accepts exactly one byte. In a UTF-8 terminal "c:Я" carries the two bytes D0 AF, which
    // become the single byte DF in page 1251.
    if (!raw && token.size() >= 2 && (token[0] == 's' || token[0] == 'c') && token[1] == ':')
      token = token.substr(0, 2) + Convert(token.substr(2), charset, terminal);
    auto arg = orbreport::ParseTypedArg(token, error);
    if (!arg) {
      // positional[2] is the first report argument, so i - 1 numbers the arguments from 1.
      std::fprintf(stderr, "orbelin-report: argument %zu (%s): %s\n", i - 1, positional[i].c_str(), error.c_str());
      return 2;
    }
    typed.push_back(*arg);
  }

  Library lib;
  // The arguments are parsed before this point, so a malformed one ends with status 2 without the
  // library being loaded.
  if (!Load(libPath.empty() ? DefaultLibraryPath() : libPath, lib)) return 3;

  // KIND is tried as a name first; a negative answer means no such name, and the text is then read
  // as a number.
  int kind = lib.kindByName(positional[1].c_str());
  if (kind < 0) {
    char* end = nullptr;
    const long n = std::strtol(positional[1].c_str(), &end, 10);
    // The whole text must be a number from 0 to 255, the range of the uint8_t passed to GetReport:
    // "12x" stops at x and "300" is out of range. The test for empty is needed because strtol
    // would give 0 with *end at the closing zero, which would pass as kind 0.
    if (positional[1].empty() || *end != 0 || n < 0 || n > 255) {
      std::fprintf(stderr, "orbelin-report: unknown report kind %s\n", positional[1].c_str());
      return 2;
    }
    kind = static_cast<int>(n);
  }

  OrbVarRec* args = lib.newArgs(typed.size());
  for (size_t i = 0; i < typed.size(); ++i) {
    if (!Fill(lib, args, i, typed[i])) {
      std::fprintf(stderr, "orbelin-report: out of memory\n");
      return 3;
    }
  }
  // The configuration path and the report text are the library's own text type, made and released
  // through its functions and not with malloc or free.
  char* config = lib.newText(configFile.data(), configFile.size());
  char* text = nullptr;
  int32_t code = 0;

  lib.initMonitor();
  lib.getReport(config, static_cast<uint8_t>(kind), args, &text, &code);
  // The outcome is fetched before CloseMonitor and dlclose, and the error and report texts are
  // copied into std::string, so nothing printed below points into the library.
  const bool raised = lib.lastRaised() != 0;
  const std::string reason = lib.lastError();
  // The length comes from the library instead of a search for the closing zero, so a zero byte
  // inside the report is kept; fwrite below prints by length for the same reason.
  const std::string result(text ? text : "", lib.textLength(text));
  lib.releaseText(text);
  lib.releaseText(config);
  lib.releaseArgs(args);
  lib.closeMonitor();
  dlclose(lib.handle);

  std::printf("code: %d\n", code);
  const std::string shown = raw ? result : Convert(result, terminal, charset);
  std::fwrite(shown.data(), 1, shown.size(), stdout);
  if (!shown.empty() && shown.back() != '\n') std::fputc('\n', stdout);
  // Takes `result`, not `shown`, since the file name must still be in the code page when the paths
  // are built.
  if (kind == ORB_RK_HALL_PLAN && code == 0 && !result.empty()) ShowPictures(typed, result, raw, terminal, charset);
  // Flushed before the error text is written, so the report comes first when both streams go to
  // the same place.
  std::fflush(stdout);
  if (!reason.empty())
    std::fprintf(stderr, "orbelin-report: %s\n", (raw ? reason : Convert(reason, terminal, charset)).c_str());
  // The status tells only whether the call raised an error. A nonzero report code still ends with
  // 0, and so does an error text without a raise.
  return raised ? 1 : 0;
}
