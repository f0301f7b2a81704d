#include "engine_memory.hh"

#include <dlfcn.h>

namespace dafrel::shell {
namespace {

using Release = void (*)();

// Looked up rather than linked: the engine exports it without promising it, and a build that
// lacks it still runs, only keeping its freed memory.
Release engine_release() {
    static const Release found =
        reinterpret_cast<Release>(dlsym(RTLD_DEFAULT, "_ZN3WTF27releaseFastMallocFreeMemoryEv"));
    return found;
}

}  // namespace

void give_back_engine_memory() {
    // Each answer reaches the page as a script string made here; once freed, the engine's
    // allocator keeps its pages resident, and nothing in this process asks for them back.
    if (Release release = engine_release()) release();
}

}  // namespace dafrel::shell
