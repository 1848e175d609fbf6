/*
 * Implements the kernel's sizing procedures over the C heap and the helpers that make, read and
 * release what they produce. Texts and arrays are handed around as pointers just past a two-word
 * header, so freeing them or reading their length goes through HeaderOf. Blocks from Realloc carry
 * no such header and are freed directly.
 */
#include "heap_module.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace nvheap {
namespace {

constexpr size_t kHeaderBytes = 2 * sizeof(intptr_t);  // reference count, then length

// The header words right before a text's characters or an array's first element.
intptr_t* HeaderOf(const void* p) { return reinterpret_cast<intptr_t*>(const_cast<void*>(p)) - 2; }

}  // namespace

// Allocates a new block even when the length is unchanged and drops one reference to the old text,
// so other holders keep theirs unaltered. On failure *text stays as it was.
int32_t SetStringLength(char** text, int32_t length) {
  if (length < 0) return 1;
  char* old = *text;
  char* fresh = nullptr;
  if (length > 0) {
    // The extra byte is a closing zero that the stored length does not count.
    auto* block = static_cast<intptr_t*>(std::malloc(kHeaderBytes + static_cast<size_t>(length) + 1));
    if (!block) return 1;
    block[0] = 1;
    block[1] = length;
    fresh = reinterpret_cast<char*>(block + 2);
    std::memset(fresh, 0, static_cast<size_t>(length) + 1);
    if (old) std::memcpy(fresh, old, std::min<size_t>(static_cast<size_t>(HeaderOf(old)[1]), length));
  }
  // Has to follow the copy, since this may free the old characters.
  FreeText(old);
  *text = fresh;
  return 0;
}

// Unlike a text, the old array is freed without regard to its reference count, so it must have no
// other holder. New elements are all zero bits, which reads as integer 0.
int32_t SetArrayLength(NvVarRec** array, int32_t length) {
  if (length < 0) return 1;
  NvVarRec* old = *array;
  NvVarRec* fresh = nullptr;
  if (length > 0) {
    auto* block = static_cast<intptr_t*>(std::calloc(1, kHeaderBytes + sizeof(NvVarRec) * static_cast<size_t>(length)));
    if (!block) return 1;
    block[0] = 1;
    block[1] = length;
    fresh = reinterpret_cast<NvVarRec*>(block + 2);
    const size_t kept = std::min<size_t>(static_cast<size_t>(ArrayLength(old)), length);
    if (old) std::memcpy(fresh, old, sizeof(NvVarRec) * kept);
  }
  if (old) std::free(HeaderOf(old));  // what dropped elements point to is the caller's business
  *array = fresh;
  return 0;
}

int32_t Realloc(void** block, int32_t size) {
  if (size < 0) return 1;
  // Handled apart because what realloc does with size 0 depends on the C library.
  if (size == 0) {
    std::free(*block);
    *block = nullptr;
    return 0;
  }
  void* fresh = std::realloc(*block, static_cast<size_t>(size));
  // A failed realloc leaves the old block valid, and *block still points to it.
  if (!fresh) return 1;
  *block = fresh;
  return 0;
}

int32_t Register(void* module, NvReadPersistentProc read, NvWritePersistentProc write) {
  return SetReadWritePersistentProcs(module, read, write, SetStringLength, SetArrayLength, Realloc);
}

char* MakeText(const std::string& s) {
  char* p = nullptr;
  SetStringLength(&p, static_cast<int32_t>(s.size()));
  if (p) std::memcpy(p, s.data(), s.size());
  return p;
}

void FreeText(char* text) {
  if (!text) return;
  intptr_t* header = HeaderOf(text);
  // A negative count marks a constant, which is never counted down or freed.
  if (header[0] < 0) return;
  if (--header[0] == 0) std::free(header);
}

// Takes the length from the header, so zeros inside the text are kept.
std::string TextOf(const char* text) {
  return text ? std::string(text, static_cast<size_t>(HeaderOf(text)[1])) : std::string();
}

intptr_t ArrayLength(const NvVarRec* array) { return array ? HeaderOf(array)[1] : 0; }

// Payloads go first, because SetArrayLength frees only the array's own block. A NULL array has
// length 0 and passes through unchanged. Without `releaseObject`, objects are left alone.
void ReleaseValues(NvVarRec** array, ObjectRelease releaseObject) {
  for (intptr_t i = 0; i < ArrayLength(*array); ++i) {
    NvVarRec& v = (*array)[i];
    switch (v.VType) {
      case NV_VK_EXTENDED: case NV_VK_SHORT_STRING: case NV_VK_CHAR_PTR: case NV_VK_CURRENCY: case NV_VK_INT64:
        std::free(v.VPointer);
        break;
      case NV_VK_STRING: FreeText(v.VString); break;
      case NV_VK_OBJECT:
        if (releaseObject && v.VPointer) releaseObject(v.VPointer);
        break;
      default: break;
    }
  }
  SetArrayLength(array, 0);
}

}  // namespace nvheap
