// The script strings the host makes for the page's answers do not stay resident once freed.
#include "platform/linux/shell/engine_memory.hh"

#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <string>

#include "../support/resident_memory.hh"

namespace dafrel::shell {
namespace {

using dafrel::testing::resident_bytes;

// An answer of `bytes` of Arabic text turned into a script string, as a reply is, then freed
// with the engine that held it.
void make_and_free_answer(std::size_t bytes) {
    std::string text;
    text.reserve(bytes);
    while (text.size() + 2 <= bytes) text.append("ب");
    JSCContext* context = jsc_context_new();
    JSCValue* value = jsc_value_new_string(context, text.c_str());
    g_object_unref(value);
    g_object_unref(context);
}

class EngineMemory : public ::testing::TestWithParam<std::size_t> {};

TEST_P(EngineMemory, AFreedAnswerStringGoesBackToTheSystem) {
    const std::size_t bytes = GetParam();
    // Arabic letters take two bytes in UTF-8 and in the engine's UTF-16 alike.
    const std::size_t string_bytes = bytes;
    make_and_free_answer(bytes);
    const std::size_t kept = resident_bytes();

    give_back_engine_memory();
    EXPECT_LT(resident_bytes() + string_bytes * 2 / 3, kept)
        << "the freed answer string stayed with the process";
}

// A reply of the day's lists and a month's report.
INSTANTIATE_TEST_SUITE_P(Sizes, EngineMemory,
                         ::testing::Values(std::size_t{8} << 20, std::size_t{32} << 20));

}  // namespace
}  // namespace dafrel::shell
