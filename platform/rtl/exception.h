// The platform's exception classes: a base `Exception` with a message and a help-context number, and the error
// classes of the runtime and class library with their standard messages (rtlconsts.h).
#pragma once

#include <exception>

#include "platform/rtl/ansistring.h"

namespace rtl {

class Exception : public std::exception {
 public:
  explicit Exception(AnsiString message, int helpContext = 0)
      : message_(std::move(message)), helpContext_(helpContext) {}
  ~Exception() override = default;

  const AnsiString& Message() const { return message_; }
  void SetMessage(AnsiString message) { message_ = std::move(message); }
  int HelpContext() const { return helpContext_; }
  void SetHelpContext(int helpContext) { helpContext_ = helpContext; }
  // The class name as the platform reports it (used in error descriptions).
  virtual const char* ClassName() const { return "Exception"; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  AnsiString message_;
  int helpContext_;
};

// Declares an exception class with its platform class name; the message is always given.
#define RTL_DECLARE_EXCEPTION(Name, Base)                      \
  class Name : public Base {                                   \
   public:                                                     \
    using Base::Base;                                          \
    const char* ClassName() const override { return #Name; }   \
  }

// Silent abort: a failure that is not reported to the user.
class EAbort : public Exception {
 public:
  EAbort();
  using Exception::Exception;
  const char* ClassName() const override { return "EAbort"; }
};

class EOutOfMemory : public Exception {
 public:
  EOutOfMemory();
  const char* ClassName() const override { return "EOutOfMemory"; }
};

RTL_DECLARE_EXCEPTION(EConvertError, Exception);
RTL_DECLARE_EXCEPTION(EVariantError, Exception);
RTL_DECLARE_EXCEPTION(EInvalidOperation, Exception);
RTL_DECLARE_EXCEPTION(EInvalidPointer, Exception);
RTL_DECLARE_EXCEPTION(EInvalidGraphic, Exception);
RTL_DECLARE_EXCEPTION(EInOutError, Exception);

class ERangeError : public Exception {
 public:
  ERangeError();
  using Exception::Exception;
  const char* ClassName() const override { return "ERangeError"; }
};
class EIntOverflow : public Exception {
 public:
  EIntOverflow();
  using Exception::Exception;
  const char* ClassName() const override { return "EIntOverflow"; }
};
class EDivByZero : public Exception {
 public:
  EDivByZero();
  using Exception::Exception;
  const char* ClassName() const override { return "EDivByZero"; }
};

RTL_DECLARE_EXCEPTION(EListError, Exception);
RTL_DECLARE_EXCEPTION(EStringListError, Exception);
RTL_DECLARE_EXCEPTION(EStreamError, Exception);
RTL_DECLARE_EXCEPTION(EFCreateError, EStreamError);
RTL_DECLARE_EXCEPTION(EFOpenError, EStreamError);
RTL_DECLARE_EXCEPTION(EFilerError, EStreamError);
RTL_DECLARE_EXCEPTION(EReadError, EFilerError);
RTL_DECLARE_EXCEPTION(EWriteError, EFilerError);
RTL_DECLARE_EXCEPTION(EClassNotFound, EFilerError);
RTL_DECLARE_EXCEPTION(EComponentError, Exception);
RTL_DECLARE_EXCEPTION(EPropertyError, Exception);
RTL_DECLARE_EXCEPTION(EParserError, Exception);
RTL_DECLARE_EXCEPTION(EOSError, Exception);

// The message of an error: an Exception's message, a standard exception's what(), "unknown error" for anything else
// (and for no error). May raise EOutOfMemory while it copies a standard exception's text.
AnsiString ExceptionMessage(const std::exception_ptr& error);
// The same for the error being handled; inside a handler only.
inline AnsiString CurrentExceptionMessage() { return ExceptionMessage(std::current_exception()); }

}  // namespace rtl
