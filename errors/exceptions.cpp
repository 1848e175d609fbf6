#include "errors/exceptions.h"

#include <cstdlib>

#include "errors/errorfacade.h"
#include "platform/classes/object.h"

namespace errors {
namespace {

// Class descriptor entries: each holds the address of the class name as a length-prefixed string.
const unsigned char kInterfacedName[] = "\x14tInterfacedException";
const unsigned char kProcessErrorName[] = "\x15ProcessErrorException";
const unsigned char* const kInterfacedNameEntry = kInterfacedName;
const unsigned char* const kProcessErrorNameEntry = kProcessErrorName;

}  // namespace

int32_t ORB_STDCALL tInterfacedException::QueryInterface(const rtl::TGUID* iid, void** object) {
  if (!object) return rtl::E_NOINTERFACE;
  if (iid && (*iid == IID_IExceptionInfo || *iid == rtl::IID_IInterface)) {
    *object = static_cast<IExceptionInfo*>(this);
    return rtl::S_OK;
  }
  *object = nullptr;
  return rtl::E_NOINTERFACE;
}

const unsigned char* const* tInterfacedException::GetClassNameRef() { return &kInterfacedNameEntry; }

ProcessErrorException::ProcessErrorException(int32_t code, std::string_view text)
    : tInterfacedException(FormatErrorMessage(code, text), 0), Code(code) {}

// A copy (made when the exception is rethrown by value) does not share ownership: only the original owns the
// handle and the attachment.
ProcessErrorException::ProcessErrorException(const ProcessErrorException& other)
    : tInterfacedException(other), Code(other.Code), DataValue(other.DataValue) {}

ProcessErrorException::~ProcessErrorException() {
  if (DataHandle != 0) std::free(reinterpret_cast<void*>(DataHandle));
  delete Attachment;
}

int32_t ORB_STDCALL ProcessErrorException::QueryInterface(const rtl::TGUID* iid, void** object) {
  if (object && iid && *iid == IID_IProcessErrorData) {
    *object = static_cast<IProcessErrorData*>(this);
    return rtl::S_OK;
  }
  return tInterfacedException::QueryInterface(iid, object);
}

const unsigned char* const* ProcessErrorException::GetClassNameRef() { return &kProcessErrorNameEntry; }

}  // namespace errors
