// libjpeg error handling shared by the JPEG reader and writer (internal to the graphics library).
//
// libjpeg reports fatal errors through error_exit, which must not return: it jumps back to the setjmp in the
// function that called into libjpeg. Between that setjmp and the jump only C frames and callbacks without
// destructible locals may stand. Failures of our own callbacks (a stream that cannot be written) are parked in
// `pending` and rethrown once libjpeg is out of the way.
#pragma once

// libjpeg's header needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>
#include <csetjmp>
#include <exception>

#include <jpeglib.h>

namespace gfx::jpegerror {

struct Failure {
  jpeg_error_mgr manager;  // first, so that libjpeg's pointer to it is a pointer to the whole record
  std::jmp_buf jump;
  int code = 0;
  std::exception_ptr pending;
};

// Points the manager at our exit (a jump) and silences libjpeg's messages.
void Install(Failure& failure);
// Rethrows the parked exception, or raises EInvalidGraphic "JPEG error #<code>".
[[noreturn]] void Raise(const Failure& failure);

}  // namespace gfx::jpegerror
