// ITransportStream, the stream interface that the RPC kernel hands to the object stream's read and write
// procedures, and tTransportStream, an ordinary rtl::TStream over it.
//
// ITransportStream has the COM layout that the kernel's C header declares: a pointer to a table of functions
// taking the object first, in this order: QueryInterface, AddRef, Release, Read, Write, Seek, SetSize. The C++
// interface therefore has only pure virtual functions and no virtual destructor. The kernel implements it; this
// side only calls it.
#pragma once

#include <cstdint>

#include "platform/rtl/interface.h"
#include "platform/rtl/stream.h"

namespace standart {

// {0BB9C771-AC48-4546-B497-4A975A577A24}
inline constexpr rtl::TGUID IID_ITransportStream = {
    0x0BB9C771, 0xAC48, 0x4546, {0xB4, 0x97, 0x4A, 0x97, 0x5A, 0x57, 0x7A, 0x24}};

class ITransportStream : public rtl::IInterface {
 public:
  // Bytes read or written.
  virtual int32_t ORB_STDCALL Read(void* buffer, int32_t count) = 0;
  virtual int32_t ORB_STDCALL Write(const void* buffer, int32_t count) = 0;
  // origin: 0 from the start, 1 from the current position, 2 from the end. The new position.
  virtual int32_t ORB_STDCALL Seek(int32_t offset, uint16_t origin) = 0;
  virtual void ORB_STDCALL SetSize(int32_t newSize) = 0;

 protected:
  ~ITransportStream() = default;
};

// A stream over a transport, holding one counted reference to it from construction to destruction. Each operation
// goes to the transport's operation of the same name. The transport counts in 32 bits: sizes and positions
// outside that range raise ERangeError. A transport that answers more bytes than asked, or a negative count, is
// taken as having moved none, so the whole-buffer helpers report "Stream read error" or "Stream write error".
// Used by one thread, for one read or write call.
class tTransportStream : public rtl::TStream {
 public:
  // The transport must not be null (EInvalidPointer "Invalid pointer operation").
  explicit tTransportStream(ITransportStream* transport);
  ~tTransportStream() override;
  tTransportStream(const tTransportStream&) = delete;
  tTransportStream& operator=(const tTransportStream&) = delete;

  void SetSize(int64_t newSize) override;
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, rtl::SeekOrigin origin) override;

  ITransportStream* Transport() const { return transport_; }

 private:
  ITransportStream* transport_;
};

}  // namespace standart
