/*
 * Checks the stream adapter against an in-memory transport, and the interface's binary layout
 * against a C-style function table. The first test writes, seeks and reads through the adapter,
 * then makes the transport answer impossible counts, while the reference count shows what the
 * adapter takes and gives back. The second test leaves the adapter out and calls the transport
 * through its table. Each step relies on the position and contents left by the one before, so the
 * order of calls matters.
 */
#include "Standart/transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/rtl/exception.h"

namespace standart {
namespace {

// A transport over a byte buffer, as the kernel offers one; it can be told to answer short or bogus counts.
class BufferTransport final : public ITransportStream {
 public:
  int32_t ORB_STDCALL QueryInterface(const rtl::TGUID* iid, void** object) override {
    if (*iid == IID_ITransportStream || *iid == rtl::IID_IInterface) {
      *object = this;
      AddRef();
      return 0;
    }
    *object = nullptr;
    return static_cast<int32_t>(0x80004002);  // no such interface
  }
  uint32_t ORB_STDCALL AddRef() override { return ++refs; }
  uint32_t ORB_STDCALL Release() override { return --refs; }
  int32_t ORB_STDCALL Read(void* buffer, int32_t count) override {
    if (answer) return *answer;
    // Needs `position` within the buffer. SetSize does not move it, so seek after shrinking. With
    // 4 bytes and position 3, a request for 2 gives min(2, 1) = 1.
    int32_t n = std::min<int32_t>(count, static_cast<int32_t>(bytes.size()) - position);
    std::memcpy(buffer, bytes.data() + position, static_cast<size_t>(n));
    position += n;
    return n;
  }
  int32_t ORB_STDCALL Write(const void* buffer, int32_t count) override {
    if (answer) return *answer;
    if (bytes.size() < static_cast<size_t>(position + count)) bytes.resize(static_cast<size_t>(position + count));
    std::memcpy(bytes.data() + position, buffer, static_cast<size_t>(count));
    position += count;
    return count;
  }
  int32_t ORB_STDCALL Seek(int32_t offset, uint16_t origin) override {
    int32_t base = origin == 0 ? 0 : origin == 1 ? position : static_cast<int32_t>(bytes.size());
    position = std::clamp<int32_t>(base + offset, 0, static_cast<int32_t>(bytes.size()));
    return position;
  }
  void ORB_STDCALL SetSize(int32_t newSize) override { bytes.resize(static_cast<size_t>(std::max(newSize, 0))); }

  std::vector<uint8_t> bytes;
  int32_t position = 0;
  // Starts at 1 for the test's own reference. Release only counts down and deletes nothing,
  // because the tests keep the transport on the stack.
  uint32_t refs = 1;
  // While set, Read and Write return this value and leave the buffer and position alone.
  const int32_t* answer = nullptr;
};

TEST(TransportStream, ForwardsToTheTransportAndCountsReferences) {
  BufferTransport transport;
  {
    tTransportStream stream(&transport);
    EXPECT_EQ(transport.refs, 2u);
    stream.WriteBuffer("abcdef", 6);
    EXPECT_EQ(stream.Size(), 6);
    stream.SetPosition(2);
    char buf[3];
    stream.ReadBuffer(buf, 3);
    EXPECT_EQ(std::string(buf, 3), "cde");
    EXPECT_EQ(stream.Seek(-1, rtl::SeekOrigin::End), 5);
    stream.SetSize(4);
    EXPECT_EQ(transport.bytes.size(), 4u);

    // A short read surfaces in the whole-buffer helper.
    stream.SetPosition(3);
    try {
      stream.ReadBuffer(buf, 2);
      FAIL();
    } catch (const rtl::EReadError& e) {
      EXPECT_EQ(e.Message(), "Stream read error");
    }
    // Counts the transport cannot have moved are taken as none.
    for (int32_t bogus : {-5, 100}) {
      transport.answer = &bogus;
      EXPECT_EQ(stream.Read(buf, 2), 0);
      EXPECT_THROW(stream.WriteBuffer("xy", 2), rtl::EWriteError);
      // Cleared before `bogus` goes out of scope, since the transport holds only its address.
      transport.answer = nullptr;
    }
    // 2^40 does not fit in 32 bits, so the adapter throws before the transport is called.
    EXPECT_THROW(stream.Seek(int64_t{1} << 40, rtl::SeekOrigin::Beginning), rtl::ERangeError);
  }
  EXPECT_EQ(transport.refs, 1u);  // released with the stream
  EXPECT_THROW(tTransportStream(nullptr), rtl::EInvalidPointer);
}

// The interface's table, as a C header describes it: the object first, the operations in this order.
struct TransportTable {
  // A call finds its function by slot position, so this order must change together with the
  // interface's.
  int32_t(ORB_STDCALL* QueryInterface)(void*, const rtl::TGUID*, void**);
  uint32_t(ORB_STDCALL* AddRef)(void*);
  uint32_t(ORB_STDCALL* Release)(void*);
  int32_t(ORB_STDCALL* Read)(void*, void*, int32_t);
  int32_t(ORB_STDCALL* Write)(void*, const void*, int32_t);
  int32_t(ORB_STDCALL* Seek)(void*, int32_t, uint16_t);
  void(ORB_STDCALL* SetSize)(void*, int32_t);
};

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define ORB_SKIP_LAYOUT_CALLS 1
#endif
#endif

TEST(TransportStream, InterfaceHasTheComLayout) {
#ifdef ORB_SKIP_LAYOUT_CALLS
  GTEST_SKIP() << "calls through a C table are outside what the sanitizers accept";
#else
  BufferTransport transport;
  transport.bytes = {1, 2, 3};
  ITransportStream* object = &transport;
  // The object begins with the pointer to its function table, which is read here as a C caller
  // would read it.
  const auto* table = *reinterpret_cast<const TransportTable* const*>(object);
  uint8_t b = 0;
  EXPECT_EQ(table->Read(object, &b, 1), 1);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(table->Seek(object, 0, 2), 3);
  table->SetSize(object, 5);
  EXPECT_EQ(transport.bytes.size(), 5u);
  EXPECT_EQ(table->AddRef(object), 2u);
  EXPECT_EQ(table->Release(object), 1u);
  void* found = nullptr;
  EXPECT_EQ(table->QueryInterface(object, &IID_ITransportStream, &found), 0);
  EXPECT_EQ(found, object);
  // The seek left the position at 3 and the buffer is now 5 bytes long, so this overwrites index 3
  // without growing it.
  EXPECT_EQ(table->Write(object, "z", 1), 1);
#endif
}

}  // namespace
}  // namespace standart
