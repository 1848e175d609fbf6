/*
 * Turns the packed bytes of an error record into an ErrorRecord, checking the size field before
 * touching the rest. Numbers are put together byte by byte, so neither alignment nor the host's
 * byte order matters; the store helper is the inverse of the load.
 */
#include "netlibs/qualmex/error_record.h"

#include "qualmex32.h"

namespace qualmex {
namespace {

// A short text field is 256 bytes: its length byte can never point past the field.
std::string_view ShortTextField(const unsigned char* field) {
  return {reinterpret_cast<const char*>(field + 1), field[0]};
}

}  // namespace

uint32_t LoadLittleEndian32(const unsigned char* p) {
  // Bytes 15 02 00 00 (hex) give 0x215, or 533. Each byte is widened to unsigned first, since a
  // promoted int shifted by 24 could reach the sign bit.
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void StoreLittleEndian32(unsigned char* p, uint32_t value) {
  p[0] = static_cast<unsigned char>(value);
  p[1] = static_cast<unsigned char>(value >> 8);
  p[2] = static_cast<unsigned char>(value >> 16);
  p[3] = static_cast<unsigned char>(value >> 24);
}

bool DecodeErrorRecord(const void* bytes, ErrorRecord& out) {
  if (bytes == nullptr) return false;
  const auto* rec = static_cast<const unsigned char*>(bytes);
  if (LoadLittleEndian32(rec + QUALMEX_REC_SIZE_FIELD) != QUALMEX_ERROR_REC_SIZE) return false;
  out.code = static_cast<int32_t>(LoadLittleEndian32(rec + QUALMEX_REC_CODE));
  out.message = ShortTextField(rec + QUALMEX_REC_MESSAGE);
  out.exceptionDescription = ShortTextField(rec + QUALMEX_REC_EXCEPTION);
  out.callerContext = LoadLittleEndian32(rec + QUALMEX_REC_CALLER_CONTEXT);
  out.exceptionAddress = LoadLittleEndian32(rec + QUALMEX_REC_EXCEPTION_ADDRESS);
  out.osError = LoadLittleEndian32(rec + QUALMEX_REC_OS_ERROR);
  out.flags = rec[QUALMEX_REC_FLAGS];
  return true;
}

}  // namespace qualmex
