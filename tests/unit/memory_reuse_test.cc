// Large answers reuse the memory of the last ones instead of mapping fresh pages each time.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstring>
#include <memory>

#include "platform/platform.hh"

namespace dafrel::platform {
namespace {

TEST(MemoryReuse, AFreedLargeBlockComesFromTheHeapAndStaysWithTheProcess) {
    keep_freed_memory_for_reuse();
    constexpr std::size_t size = 8u << 20;  // about the text of a large catalogue
    const auto before = mallinfo2();

    auto block = std::make_unique<char[]>(size);
    std::memset(block.get(), 1, size);
    const auto held = mallinfo2();
    // Not a mapping of its own, which would go back to the system when freed.
    EXPECT_LT(held.hblkhd, before.hblkhd + size);
    EXPECT_GE(held.uordblks, before.uordblks + size);

    block.reset();
    const auto after = mallinfo2();
    EXPECT_GE(after.fordblks, before.fordblks + size) << "the freed block went back to the system";
}

}  // namespace
}  // namespace dafrel::platform
