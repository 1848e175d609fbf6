// Monitor contexts: one per configuration file, kept in the order of creation from the first GetReport for a
// file until the library unloads. A context is shared with the worker and its report task only while the host's
// thread waits for one of them, so it carries no lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/rtl/ansistring.h"
#include "platform/sys/event.h"
#include "rpc/varrec.h"

namespace monitor {

class TMonParam {
 public:
  TMonParam();
  ~TMonParam();  // releases the copied payloads of Args
  TMonParam(const TMonParam&) = delete;
  TMonParam& operator=(const TMonParam&) = delete;

  rtl::AnsiString ResultText;  // text result of the latest request; kept between requests
  int32_t ResultCode = 0;      // result code of the latest request
  rtl::AnsiString ConfigFile;  // the path as the host passed it first; the context's key
  rtl::AnsiString ServerName;  // [Config] Server, default "RELAYHUB"
  rtl::AnsiString StationName; // [Config] Station, default "Orbix"
  bool Connected = false;      // the server passed the connection check
  // Manual reset, created not set with the context (so that a context whose initialisation failed half-way is
  // still safe to use); the worker sets it whenever a connect step for this context ends.
  sys::ManualResetEvent ConnectEvent;
  rpc::tVarRecDinamicArray Args;  // owned copies: element 0 the report kind, then the host's values
  // Why the latest request failed, for the host's diagnostics; empty when it went through.
  rtl::AnsiString FailureReason;
};

inline constexpr std::string_view kDefaultStation = "Orbix";
inline constexpr std::string_view kDefaultServer = "RELAYHUB";

// The library-wide context list; exists between the monitor's load and unload steps.
std::vector<std::unique_ptr<TMonParam>>& Contexts();
// The text handed to the kernel's plain initialisation; every context creation sets it (to the empty text).
rtl::AnsiString KernelInitParam();

// The first context whose ConfigFile equals `configFile` without regard to letter case (system code page).
TMonParam* FindContext(std::string_view configFile);
// Initialises a new context from the file's [Config] section (defaults for a missing file, section or key),
// sets KernelInitParam and resets the context's event.
void ReadConfig(const rtl::AnsiString& configFile, const rtl::AnsiString& initParam, TMonParam& context);

// The log file for a configuration path: the extension after the last '.' replaced by ".log", or ".log"
// appended when the last component has none (rtl::ChangeFileExt: '\', '/' and ':' all end a component).
rtl::AnsiString LogFileName(std::string_view configFile);

void CreateContexts();
void DestroyContexts();

}  // namespace monitor
