#pragma once
// The programs' allocator setting, made first thing in main.

#include <malloc.h>

// Mesa's immediate mode allocates and frees vertex storage on every glEnd. With
// glibc's default thresholds each free gives the top of the heap back to the
// system (brk) and the next allocation faults it in again, page by page, tens
// of times a frame. Keeping up to 64 MiB of freed heap, and serving blocks up
// to 32 MiB from the heap rather than from mappings of their own, ends that.
inline void retainFreedHeap()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}
