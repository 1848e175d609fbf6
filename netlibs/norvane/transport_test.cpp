#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "norvane.h"

extern "C" size_t NvCheckVarRecSizeC(void);
extern "C" size_t NvCheckTagOffsetC(void);
extern "C" size_t NvCheckVtblSlotsC(void);

// The same interface as a C++ class with only pure virtual functions, in the same order. Not in an anonymous
// namespace: the compiler must not assume that no object of it can exist.
class TransportCpp {
 public:
  virtual int32_t NV_STDCALL QueryInterface(const NvGuid* iid, void** out) = 0;
  virtual uint32_t NV_STDCALL AddRef() = 0;
  virtual uint32_t NV_STDCALL Release() = 0;
  virtual int32_t NV_STDCALL Read(void* buffer, int32_t count) = 0;
  virtual int32_t NV_STDCALL Write(const void* buffer, int32_t count) = 0;
  virtual int32_t NV_STDCALL Seek(int32_t offset, uint16_t origin) = 0;
  virtual void NV_STDCALL SetSize(int32_t newSize) = 0;
};

namespace {

std::string Contents(ITransportStream* t) {
  const int32_t keep = t->lpVtbl->Seek(t, 0, 1);
  const int32_t size = t->lpVtbl->Seek(t, 0, 2);
  std::string s(static_cast<size_t>(size), '?');
  t->lpVtbl->Seek(t, 0, 0);
  EXPECT_EQ(size, t->lpVtbl->Read(t, s.data(), size));
  t->lpVtbl->Seek(t, keep, 0);
  return s;
}

TEST(BoundaryLayout, TypedValueIsTwoWordsInCAndCpp) {
  EXPECT_EQ(2 * sizeof(void*), sizeof(NvVarRec));
  EXPECT_EQ(sizeof(void*), offsetof(NvVarRec, VType));
  EXPECT_EQ(sizeof(NvVarRec), NvCheckVarRecSizeC());
  EXPECT_EQ(offsetof(NvVarRec, VType), NvCheckTagOffsetC());
  EXPECT_EQ(7u, NvCheckVtblSlotsC());
}

TEST(Transport, QueryInterfaceAnswersItsOwnAndTheBaseIdentifier) {
  ITransportStream* t = NvTransportCreate(nullptr, 0);
  ASSERT_NE(nullptr, t);
  const NvGuid own = NV_IID_ITRANSPORTSTREAM, base = NV_IID_IUNKNOWN;
  NvGuid other = own;
  other.D4[7] ^= 1;
  void* out = nullptr;
  EXPECT_EQ(NV_S_OK, t->lpVtbl->QueryInterface(t, &own, &out));
  EXPECT_EQ(t, out);
  EXPECT_EQ(NV_S_OK, t->lpVtbl->QueryInterface(t, &base, &out));
  EXPECT_EQ(t, out);
  out = t;
  EXPECT_EQ(NV_E_NOINTERFACE, t->lpVtbl->QueryInterface(t, &other, &out));
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(NV_E_POINTER, t->lpVtbl->QueryInterface(t, &own, nullptr));
  // Two successful queries took two references: 1 + 2, then AddRef makes 4.
  EXPECT_EQ(4u, t->lpVtbl->AddRef(t));
  EXPECT_EQ(3u, t->lpVtbl->Release(t));
  EXPECT_EQ(2u, t->lpVtbl->Release(t));
  EXPECT_EQ(1u, t->lpVtbl->Release(t));
  EXPECT_EQ(0u, t->lpVtbl->Release(t));  // freed here (the sanitizer build checks no use afterwards)
}

TEST(Transport, ReadWriteSeekAndSetSize) {
  ITransportStream* t = NvTransportCreate("hello", 5);
  const ITransportStreamVtbl& v = *t->lpVtbl;
  char buf[16] = {};
  EXPECT_EQ(3, v.Read(t, buf, 3));
  EXPECT_EQ("hel", std::string(buf, 3));
  EXPECT_EQ(2, v.Seek(t, -1, 1));
  EXPECT_EQ(5, v.Seek(t, 0, 2));
  EXPECT_EQ(0, v.Read(t, buf, 4));  // at the end
  EXPECT_EQ(-1, v.Seek(t, -6, 2));  // before the start: refused, position kept
  EXPECT_EQ(-1, v.Seek(t, 0, 3));   // unknown origin
  EXPECT_EQ(5, v.Seek(t, 0, 1));
  EXPECT_EQ(7, v.Seek(t, 7, 0));    // past the end is allowed; writing there fills the gap with zeros
  EXPECT_EQ(2, v.Write(t, "!?", 2));
  EXPECT_EQ(std::string("hello\0\0!?", 9), Contents(t));
  EXPECT_EQ(0, v.Write(t, "x", 0));
  EXPECT_EQ(0, v.Write(t, nullptr, 3));

  v.SetSize(t, 3);  // shrinking pulls the position back to the new end
  EXPECT_EQ(3, v.Seek(t, 0, 1));
  EXPECT_EQ("hel", Contents(t));
  v.SetSize(t, 6);  // growing adds zeros and keeps the position
  EXPECT_EQ(3, v.Seek(t, 0, 1));
  EXPECT_EQ(std::string("hel\0\0\0", 6), Contents(t));
  v.SetSize(t, -1);  // ignored
  EXPECT_EQ(6, v.Seek(t, 0, 2));
  EXPECT_EQ(0u, v.Release(t));
}

TEST(Transport, RefusesInvalidContents) {
  EXPECT_EQ(nullptr, NvTransportCreate(nullptr, 4));
  EXPECT_EQ(nullptr, NvTransportCreate("x", -1));
  EXPECT_STRNE("", NvGetLastError());
}

// A C++ caller may use the interface as a class of pure virtual functions (same layout). UBSan's vptr check does
// not apply: the table is a plain C one.
#if defined(__clang__)
__attribute__((no_sanitize("vptr")))
#endif
void UseThroughCppInterface(ITransportStream* t) {
  auto* cpp = reinterpret_cast<TransportCpp*>(t);
  EXPECT_EQ(2u, cpp->AddRef());
  EXPECT_EQ(3, cpp->Write("abc", 3));
  EXPECT_EQ(1, cpp->Seek(1, 0));
  char c = 0;
  EXPECT_EQ(1, cpp->Read(&c, 1));
  EXPECT_EQ('b', c);
  cpp->SetSize(1);
  EXPECT_EQ(1, cpp->Seek(0, 2));
  const NvGuid own = NV_IID_ITRANSPORTSTREAM;
  void* out = nullptr;
  EXPECT_EQ(NV_S_OK, cpp->QueryInterface(&own, &out));
  EXPECT_EQ(2u, cpp->Release());
  EXPECT_EQ(1u, cpp->Release());
}

TEST(Transport, LayoutMatchesAPureVirtualCppClass) {
  ITransportStream* t = NvTransportCreate(nullptr, 0);
  UseThroughCppInterface(t);
  EXPECT_EQ(0u, t->lpVtbl->Release(t));
}

}  // namespace
