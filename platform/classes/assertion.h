// The platform's assertion failure: an internal consistency check that did not hold. The message names the
// source unit and line: "Assertion failure (unit, line n)".
#pragma once

#include <string_view>

#include "platform/classes/object.h"

namespace classes {

RTL_DECLARE_EXCEPTION(EAssertionFailed, Exception);

[[noreturn]] void AssertionFailure(std::string_view unit, int line);

}  // namespace classes
