#pragma once

namespace dafrel::shell {

// Hands back to the system the memory the web engine's own allocator keeps after freeing it
// in this process (the script strings of the page's answers). Main thread only.
void give_back_engine_memory();

}  // namespace dafrel::shell
