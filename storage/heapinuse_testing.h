// For tests of memory use: the bytes the process's heaps have handed out and not taken back. On Linux the C heap's
// count (the sanitizer's allocator under ASan and TSan: heapinuse_testing_posix.cpp); on Windows the busy blocks of
// every heap of the process, the shared heap of texts and arrays and the C runtime's alike
// (heapinuse_testing_win32.cpp).
#pragma once

#include <cstddef>

namespace storage {

size_t HeapInUse();

}  // namespace storage
