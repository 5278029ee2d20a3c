/*
 * Asks the kernel to populate a buffer's pages in one madvise call, and returns false where the
 * headers lack that request.
 */
#include "desktop/page_faults.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

bool faultInPages(void* begin, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    if (!begin || bytes == 0) return false;
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    const auto page = static_cast<uintptr_t>(pageSize > 0 ? pageSize : 4096);
    const auto at = reinterpret_cast<uintptr_t>(begin);
    // madvise needs a page-aligned start: with 4096-byte pages, address 10000 becomes 8192 and the
    // length grows by 1808.
    const uintptr_t first = at / page * page;
    return ::madvise(reinterpret_cast<void*>(first), at + bytes - first, MADV_POPULATE_WRITE) == 0;
#else
    (void)begin;
    (void)bytes;
    return false;
#endif
}
