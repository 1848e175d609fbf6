/*
 * Implements ITransportStream as a table of functions over a growable string. The functions cast
 * the interface pointer back to its MemoryTransport; Read, Write, Seek and SetSize share one
 * position, which may lie past the end but is never negative. Running out of memory while growing
 * is answered by a zero count or an unchanged buffer, not by an exception.
 */
#include "netlibs/norvane/memory_transport.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>

namespace norvane {
namespace {

constexpr NvGuid kTransportIid = NV_IID_ITRANSPORTSTREAM;
constexpr NvGuid kUnknownIid = NV_IID_IUNKNOWN;

bool SameGuid(const NvGuid& a, const NvGuid& b) {
  return a.D1 == b.D1 && a.D2 == b.D2 && a.D3 == b.D3 && std::memcmp(a.D4, b.D4, sizeof a.D4) == 0;
}

// The interface record comes first so that an ITransportStream* is also a MemoryTransport*.
struct MemoryTransport {
  ITransportStream iface;
  std::atomic<uint32_t> refs;
  std::string bytes;
  int32_t position;
};
static_assert(std::is_standard_layout_v<MemoryTransport>);

MemoryTransport* Self(ITransportStream* s) { return reinterpret_cast<MemoryTransport*>(s); }

// Relaxed order is enough: the caller already holds a reference, so the object cannot go away
// meanwhile.
uint32_t NV_STDCALL AddRef(ITransportStream* s) { return Self(s)->refs.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32_t NV_STDCALL Release(ITransportStream* s) {
  MemoryTransport* t = Self(s);
  // Acquire-release order makes what other threads did before their own Release visible to the
  // thread that deletes.
  const uint32_t left = t->refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete t;
  return left;
}

int32_t NV_STDCALL QueryInterface(ITransportStream* s, const NvGuid* iid, void** out) {
  if (!out) return NV_E_POINTER;
  *out = nullptr;
  if (!iid) return NV_E_POINTER;
  if (!SameGuid(*iid, kTransportIid) && !SameGuid(*iid, kUnknownIid)) return NV_E_NOINTERFACE;
  AddRef(s);
  *out = s;
  return NV_S_OK;
}

int32_t NV_STDCALL Read(ITransportStream* s, void* buffer, int32_t count) {
  MemoryTransport* t = Self(s);
  const int64_t size = static_cast<int64_t>(t->bytes.size());
  // Seek allows a position past the end; without this test the length below would be negative.
  if (!buffer || count <= 0 || t->position >= size) return 0;
  const int32_t n = static_cast<int32_t>(std::min<int64_t>(count, size - t->position));
  std::memcpy(buffer, t->bytes.data() + t->position, static_cast<size_t>(n));
  t->position += n;
  return n;
}

// Grows the buffer (zero-filled) to `size`; false when memory runs out.
bool GrowTo(MemoryTransport* t, size_t size) {
  try {
    if (size > t->bytes.size()) t->bytes.resize(size, '\0');
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

int32_t NV_STDCALL Write(ITransportStream* s, const void* buffer, int32_t count) {
  MemoryTransport* t = Self(s);
  if (!buffer || count <= 0 || t->position >= kTransportCeiling) return 0;
  // Cuts the write at the ceiling: at position 16777210 a count of 10 stores 6 bytes.
  const int32_t n = std::min(count, kTransportCeiling - t->position);
  // Also fills a gap left by Seek: 3 bytes held, position 5 and 2 bytes written give 7, with zeros
  // at 3 and 4.
  if (!GrowTo(t, static_cast<size_t>(t->position) + static_cast<size_t>(n))) return 0;
  std::memcpy(t->bytes.data() + t->position, buffer, static_cast<size_t>(n));
  t->position += n;
  return n;
}

int32_t NV_STDCALL Seek(ITransportStream* s, int32_t offset, uint16_t origin) {
  MemoryTransport* t = Self(s);
  int64_t base;
  switch (origin) {
    case 0: base = 0; break;
    case 1: base = t->position; break;
    case 2: base = static_cast<int64_t>(t->bytes.size()); break;
    default: return -1;
  }
  // Summed in 64 bits, so a position near INT32_MAX plus a large offset is refused instead of
  // wrapping.
  const int64_t target = base + offset;
  if (target < 0 || target > INT32_MAX) return -1;
  t->position = static_cast<int32_t>(target);
  return t->position;
}

void NV_STDCALL SetSize(ITransportStream* s, int32_t newSize) {
  MemoryTransport* t = Self(s);
  if (newSize < 0 || newSize > kTransportCeiling) return;
  const size_t size = static_cast<size_t>(newSize);
  if (size < t->bytes.size()) {
    t->bytes.resize(size);
  } else if (!GrowTo(t, size)) {
    return;
  }
  t->position = std::min(t->position, newSize);
}

constexpr ITransportStreamVtbl kVtbl = {QueryInterface, AddRef, Release, Read, Write, Seek, SetSize};

}  // namespace

ITransportStream* CreateMemoryTransport(std::string_view bytes) {
  auto* t = new MemoryTransport{{&kVtbl}, {1}, std::string(bytes), 0};
  return &t->iface;
}

// The view points into the live buffer: a Write or SetSize that changes the buffer, or the last
// Release, may invalidate it.
std::string_view MemoryTransportBytes(ITransportStream* transport) { return Self(transport)->bytes; }

}  // namespace norvane
