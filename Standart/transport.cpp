/*
 * Narrows the platform stream's 64-bit sizes and offsets to the transport's 32 bits before each
 * call goes out, and checks the byte counts that come back.
 */
#include "Standart/transport.h"

#include "platform/rtl/exception.h"
#include "platform/rtl/rtlconsts.h"

namespace standart {

namespace {
int32_t To32(int64_t value) {
  if (value < INT32_MIN || value > INT32_MAX) throw rtl::ERangeError();
  return static_cast<int32_t>(value);
}
// Of 2 bytes asked, an answer of 100 or -5 becomes 0, while a short answer of 1 passes unchanged.
int32_t Moved(int32_t answered, int32_t asked) { return answered < 0 || answered > asked ? 0 : answered; }
}  // namespace

tTransportStream::tTransportStream(ITransportStream* transport) : transport_(transport) {
  // Checked before AddRef: the destructor does not run when a constructor throws, so no reference
  // may be held yet.
  if (!transport_) throw rtl::EInvalidPointer(rtl::consts::kInvalidPointer);
  transport_->AddRef();
}

tTransportStream::~tTransportStream() { transport_->Release(); }

void tTransportStream::SetSize(int64_t newSize) { transport_->SetSize(To32(newSize)); }

int32_t tTransportStream::Read(void* buffer, int32_t count) {
  if (count <= 0) return 0;
  return Moved(transport_->Read(buffer, count), count);
}

int32_t tTransportStream::Write(const void* buffer, int32_t count) {
  if (count <= 0) return 0;
  return Moved(transport_->Write(buffer, count), count);
}

int64_t tTransportStream::Seek(int64_t offset, rtl::SeekOrigin origin) {
  return transport_->Seek(To32(offset), static_cast<uint16_t>(origin));
}

}  // namespace standart
