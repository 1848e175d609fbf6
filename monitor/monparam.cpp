/*
 * Holds the list of contexts and the kernel's initialisation text, and fills a new context from
 * its configuration file. CreateContexts has to run first, because Contexts and FindContext
 * dereference the list pointer without a test. DestroyContexts frees both and nulls the list
 * pointer, so a later CreateContexts starts afresh.
 */
#include "monitor/monparam.h"

#include "platform/rtl/filepath.h"
#include "platform/rtl/inifile.h"
#include "platform/rtl/locale.h"

namespace monitor {
namespace {

constinit std::vector<std::unique_ptr<TMonParam>>* gContexts = nullptr;
constinit char* gKernelInitParam = nullptr;  // raw text variable: no exit handler destroys it

}  // namespace

TMonParam::TMonParam() = default;

TMonParam::~TMonParam() { rpc::ReleaseOwnedValues(Args); }

std::vector<std::unique_ptr<TMonParam>>& Contexts() { return *gContexts; }

rtl::AnsiString KernelInitParam() { return rtl::AnsiString::Share(gKernelInitParam); }

TMonParam* FindContext(std::string_view configFile) {
  // Each context sits behind its own unique_ptr, so the pointer returned here stays valid when the
  // vector grows.
  for (auto& context : *gContexts)
    if (rtl::AnsiSameText(context->ConfigFile.View(), configFile)) return context.get();
  return nullptr;
}

void ReadConfig(const rtl::AnsiString& configFile, const rtl::AnsiString& initParam, TMonParam& context) {
  context.ConfigFile = configFile;
  {
    const rtl::TIniFile ini(configFile);
    context.StationName = ini.ReadString("Config", "Station", rtl::AnsiString(kDefaultStation));
    context.ServerName = ini.ReadString("Config", "Server", rtl::AnsiString(kDefaultServer));
  }
  // The raw variable owns one reference: the old one is dropped before Detach hands over the new
  // one, or it would leak.
  rtl::textraw::Release(gKernelInitParam);
  gKernelInitParam = rtl::AnsiString(initParam).Detach();
  context.ConnectEvent.Reset();
}

rtl::AnsiString LogFileName(std::string_view configFile) { return rtl::ChangeFileExt(configFile, ".log"); }

void CreateContexts() {
  if (!gContexts) gContexts = new std::vector<std::unique_ptr<TMonParam>>();
}

void DestroyContexts() {
  if (gContexts) {
    for (auto& context : *gContexts) context.reset();
    delete gContexts;
    gContexts = nullptr;
  }
  rtl::textraw::Release(gKernelInitParam);
}

}  // namespace monitor
