#include "platform/print_memory.h"

#include <cstdlib>   // defines __GLIBC__ with the C library
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace arq {

namespace {
#if defined(__GLIBC__)
constexpr int kDefaultThreshold = 128 * 1024;   // the allocator's own start values
int g_depth = 0;
#endif
} // namespace

PrintMemory::PrintMemory()
{
#if defined(__GLIBC__)
    if (g_depth++ == 0) {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);   // the largest it takes
        mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
    }
#endif
}

PrintMemory::~PrintMemory()
{
#if defined(__GLIBC__)
    if (--g_depth == 0) {
        mallopt(M_MMAP_THRESHOLD, kDefaultThreshold);
        mallopt(M_TRIM_THRESHOLD, kDefaultThreshold);
        malloc_trim(0);
    }
#endif
}

} // namespace arq
