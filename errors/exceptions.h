// The system's exception classes. `tInterfacedException` carries a plain message (error code -1);
// `ProcessErrorException` is raised from a processed error record and carries its code. Code in another module
// that cannot see these classes reads them through `IExceptionInfo` and `IProcessErrorData`, which do no reference
// counting: the exception's lifetime is that of the raised exception.
#pragma once

#include <cstdint>

#include "platform/rtl/exception.h"
#include "platform/rtl/interface.h"

namespace classes {
class TObject;
}

namespace errors {

// {F025C56B-0463-4AD7-B631-449866C8E34B}
inline constexpr rtl::TGUID IID_IExceptionInfo = {0xF025C56B, 0x0463, 0x4AD7,
                                                  {0xB6, 0x31, 0x44, 0x98, 0x66, 0xC8, 0xE3, 0x4B}};
// {E0ED0B79-A978-41AE-9EFA-4AEBCDFF58C8}
inline constexpr rtl::TGUID IID_IProcessErrorData = {0xE0ED0B79, 0xA978, 0x41AE,
                                                     {0x9E, 0xFA, 0x4A, 0xEB, 0xCD, 0xFF, 0x58, 0xC8}};

struct IExceptionInfo : rtl::IInterface {
  virtual int32_t GetCode() = 0;
  // The zero-terminated message, valid as long as the exception lives.
  virtual const char* GetMessageText() = 0;
  // Address of the class descriptor entry that holds the address of the class name (a length-prefixed string).
  virtual const unsigned char* const* GetClassNameRef() = 0;
};

struct IProcessErrorData : rtl::IInterface {
  virtual intptr_t GetDataHandle() = 0;
  virtual void SetDataHandle(intptr_t handle) = 0;
  virtual int32_t GetDataValue() = 0;
  virtual void SetDataValue(int32_t value) = 0;
};

class tInterfacedException : public rtl::Exception, public IExceptionInfo {
 public:
  explicit tInterfacedException(rtl::AnsiString message, int helpContext = 0)
      : rtl::Exception(std::move(message), helpContext) {}
  const char* ClassName() const override { return "tInterfacedException"; }
  virtual int32_t GetErrorCode() const { return -1; }

  int32_t ORB_STDCALL QueryInterface(const rtl::TGUID* iid, void** object) override;
  uint32_t ORB_STDCALL AddRef() override { return 1; }
  uint32_t ORB_STDCALL Release() override { return 1; }
  int32_t GetCode() override { return GetErrorCode(); }
  const char* GetMessageText() override { return Message().c_str(); }
  const unsigned char* const* GetClassNameRef() override;
};

class ProcessErrorException : public tInterfacedException, public IProcessErrorData {
 public:
  // The message is FormatErrorMessage(code, text); the help context is 0.
  ProcessErrorException(int32_t code, std::string_view text);
  ~ProcessErrorException() override;
  ProcessErrorException(const ProcessErrorException& other);
  ProcessErrorException& operator=(const ProcessErrorException&) = delete;

  const char* ClassName() const override { return "ProcessErrorException"; }
  int32_t GetErrorCode() const override { return Code; }

  int32_t ORB_STDCALL QueryInterface(const rtl::TGUID* iid, void** object) override;
  uint32_t ORB_STDCALL AddRef() override { return 1; }
  uint32_t ORB_STDCALL Release() override { return 1; }
  const unsigned char* const* GetClassNameRef() override;
  intptr_t GetDataHandle() override { return DataHandle; }
  void SetDataHandle(intptr_t handle) override { DataHandle = handle; }
  int32_t GetDataValue() override { return DataValue; }
  void SetDataValue(int32_t value) override { DataValue = value; }

  int32_t Code;
  intptr_t DataHandle = 0;  // owned global memory block, released at destruction when not 0
  int32_t DataValue = 0;
  classes::TObject* Attachment = nullptr;  // owned; the system never sets it
};

}  // namespace errors
