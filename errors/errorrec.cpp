#include "errors/errorrec.h"

#include <cxxabi.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <typeinfo>

#include "platform/rtl/exception.h"
#include "platform/sys/system.h"

namespace errors {
namespace {

void PutShort(uint8_t (&field)[256], std::string_view text) {
  size_t n = text.size() > 255 ? 255 : text.size();
  field[0] = static_cast<uint8_t>(n);
  std::memcpy(field + 1, text.data(), n);
}

std::string DemangledName(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string result = (status == 0 && name) ? name : type.name();
  std::free(name);
  return result;
}

}  // namespace

void FillErrorRec(tErrorRec& record) {
  // The OS error first: nothing below may disturb it before it is taken.
  const int osError = sys::LastOsError();
  record.Size = sizeof(tErrorRec);
  record.Flags = 0;
  record.ExceptionDesc[0] = 0;
  record.CallerContext = 0;
  record.ExceptionAddress = 0;
  record.OsError = 0;
  if (record.Code < 100) return;
  record.OsError = static_cast<uint32_t>(osError);
  try {
    std::exception_ptr current = std::current_exception();
    if (!current) return;
    // This platform offers no raise address or caller frame; the address stays 0 and the context 0.
    try {
      std::rethrow_exception(current);
    } catch (const rtl::EAbort&) {
      record.ExceptionAddress = 1;
    } catch (const rtl::Exception& e) {
      PutShort(record.ExceptionDesc, std::string(e.ClassName()) + ":" + std::string(e.Message().View()));
    } catch (const std::exception& e) {
      PutShort(record.ExceptionDesc, DemangledName(typeid(e)) + ":" + e.what());
    } catch (...) {
      const std::type_info* type = abi::__cxa_current_exception_type();
      PutShort(record.ExceptionDesc, (type ? DemangledName(*type) : std::string("unknown")) + ":");
    }
  } catch (...) {
    // Gathering the exception's fields never fails the record: it goes on with what was set.
  }
}

}  // namespace errors
