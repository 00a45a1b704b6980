#pragma once
// Where the memory of large buffers comes from.

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace korvane {

// Buffers of a megabyte or more are mapped from the system and go back to it when freed, so that the
// transient copies of a huge result do not stay in the process after the run (glibc would otherwise
// raise this threshold as such buffers are freed and keep their memory in its heap).
inline void ReturnLargeBuffersToTheSystem() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

}  // namespace korvane
