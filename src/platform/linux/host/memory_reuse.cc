#include <malloc.h>

#include "platform/platform.hh"

namespace dafrel::platform {

void keep_freed_memory_for_reuse() {
    // Large answers (a catalogue read is megabytes of JSON) would otherwise be mapped fresh and
    // handed back to the system on every call; touching new pages is most of their cost.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

void give_back_freed_memory() { malloc_trim(0); }

}  // namespace dafrel::platform
