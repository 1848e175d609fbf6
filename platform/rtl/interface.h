// The platform's base interface in the COM layout: query, add reference and release first, then an interface's own
// operations. Interfaces declare only pure virtual functions and no virtual destructor, so that their layout (one
// table pointer, operations in declaration order, the object as first argument) is the one a C caller sees.
#pragma once

#include <cstdint>
#include <cstring>

// The calling convention of interface operations: COM's __stdcall on 32-bit Windows (the callee clears the stack,
// the object comes first), the system's own elsewhere. Every declaration and override of an interface operation
// carries it.
#if defined(_WIN32)
#define ORB_STDCALL __stdcall
#else
#define ORB_STDCALL
#endif

namespace rtl {

struct TGUID {
  uint32_t D1;
  uint16_t D2, D3;
  uint8_t D4[8];
  friend bool operator==(const TGUID& a, const TGUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
};
static_assert(sizeof(TGUID) == 16);

inline constexpr int32_t S_OK = 0;
inline constexpr int32_t E_NOINTERFACE = static_cast<int32_t>(0x80004002u);

// {00000000-0000-0000-C000-000000000046}
inline constexpr TGUID IID_IInterface = {0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct IInterface {
  virtual int32_t ORB_STDCALL QueryInterface(const TGUID* iid, void** object) = 0;
  virtual uint32_t ORB_STDCALL AddRef() = 0;
  virtual uint32_t ORB_STDCALL Release() = 0;
};

}  // namespace rtl
