/*
 * Checks the text drawn from an exception_ptr that holds a library error, a standard exception, a
 * value of another type or nothing, and from the exception being handled inside a catch block.
 */
#include "platform/rtl/exception.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace rtl {
namespace {

TEST(ExceptionMessage, OfEachKindOfError) {
  EXPECT_EQ(ExceptionMessage(std::make_exception_ptr(EConvertError("not a number"))), "not a number");
  EXPECT_EQ(ExceptionMessage(std::make_exception_ptr(std::runtime_error("standard"))), "standard");
  EXPECT_EQ(ExceptionMessage(std::make_exception_ptr(42)), "unknown error");
  EXPECT_EQ(ExceptionMessage(nullptr), "unknown error");
  try {
    throw ERangeError();
  } catch (...) {
    EXPECT_EQ(CurrentExceptionMessage(), ERangeError().Message());
  }
}

}  // namespace
}  // namespace rtl
