// A client module for tests and benchmarks of the RPC kernel: sizing procedures that lay texts and arrays out in
// the boundary layouts over the C heap, helpers that make, read and release such texts and result arrays, and the
// registration of a module handle with these procedures.
#pragma once

#include <cstdint>
#include <string>

#include "norvane.h"

namespace nvheap {

// The sizing procedures the kernel calls; each returns 0 on success, 1 on a negative size or a failed allocation.
// A text or array of length 0 is NULL. Growing keeps the old contents (new characters and elements are zero);
// shrinking an array frees nothing its dropped elements point to.
int32_t SetStringLength(char** text, int32_t length);
int32_t SetArrayLength(NvVarRec** array, int32_t length);
int32_t Realloc(void** block, int32_t size);

// Gives `module` these sizing procedures and the given object procedures; returns what the kernel answers (1 on
// success).
int32_t Register(void* module, NvReadPersistentProc read = nullptr, NvWritePersistentProc write = nullptr);

// A text in the reference-counted layout (reference count 1); NULL for "".
char* MakeText(const std::string& s);
// Drops one reference; frees the text with the last one. NULL and constants (negative count) are left alone.
void FreeText(char* text);
std::string TextOf(const char* text);  // the characters of a reference-counted text; "" for NULL
intptr_t ArrayLength(const NvVarRec* array);

// Frees the payloads of every element (texts, pointed-to numbers and short texts; objects through
// `releaseObject`, when given and the object is not NULL) and the array itself; *array becomes NULL.
using ObjectRelease = void (*)(void* object);
void ReleaseValues(NvVarRec** array, ObjectRelease releaseObject = nullptr);

}  // namespace nvheap
