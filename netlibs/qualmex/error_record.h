// Decoding of the packed error record that callers hand to ProcessErrorRec.
#ifndef QUALMEX_ERROR_RECORD_H
#define QUALMEX_ERROR_RECORD_H

#include <cstdint>
#include <string_view>

namespace qualmex {

// One decoded error record. The texts point into the caller's record and are valid only while it is.
struct ErrorRecord {
  int32_t code = 0;
  std::string_view message;
  std::string_view exceptionDescription;
  uint32_t callerContext = 0;
  uint32_t exceptionAddress = 0;
  uint32_t osError = 0;
  uint8_t flags = 0;
};

// Reads a record of QUALMEX_ERROR_REC_SIZE bytes at `bytes`. Returns false, leaving `out` untouched, when `bytes` is
// NULL or the size field is wrong; then only the size field has been read. Never reads past the record.
bool DecodeErrorRecord(const void* bytes, ErrorRecord& out);

uint32_t LoadLittleEndian32(const unsigned char* p);
void StoreLittleEndian32(unsigned char* p, uint32_t value);

}  // namespace qualmex

#endif  // QUALMEX_ERROR_RECORD_H
