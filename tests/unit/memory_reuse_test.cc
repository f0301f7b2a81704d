// Large answers reuse the memory of the last ones instead of mapping fresh pages each time.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstring>
#include <memory>

#include "../support/resident_memory.hh"
#include "platform/platform.hh"

namespace dafrel::platform {
namespace {

using dafrel::testing::resident_bytes;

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

TEST(MemoryReuse, FreedBlocksInsideTheHeapGoBackToTheSystemWhenAsked) {
    keep_freed_memory_for_reuse();
    constexpr std::size_t size = 24u << 20;  // a large reply and its copies
    auto block = std::make_unique<char[]>(size);
    std::memset(block.get(), 1, size);
    // Still in use behind it, so the freed block is not the heap's end and only giving back the
    // free pages inside the heap returns it.
    auto behind = std::make_unique<char[]>(4096);
    std::memset(behind.get(), 1, 4096);
    block.reset();
    const std::size_t kept = resident_bytes();

    give_back_freed_memory();
    EXPECT_LT(resident_bytes() + size * 2 / 3, kept) << "the freed block stayed with the process";
}

}  // namespace
}  // namespace dafrel::platform
