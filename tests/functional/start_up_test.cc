// Start-up and end of the program: one copy per user, the broken-build check, signals.
#include <gtest/gtest.h>

#include <csignal>

#include "program_run.hh"

namespace dafrel::testing {
namespace {

struct SecondCopyCase {
    const char* name;
    std::optional<std::string> allow_multi;  // nullopt: not set
    bool second_runs;
};

void PrintTo(const SecondCopyCase& c, std::ostream* out) { *out << c.name; }

class SecondCopy : public ::testing::TestWithParam<SecondCopyCase> {};

// The real program: a second copy ends at once with 0 and says nothing, unless
// DAFREL_ALLOW_MULTI holds valid UTF-8 (the empty text too); the first copy keeps running.
TEST_P(SecondCopy, EndsAtOnceUnlessMultipleCopiesAreAllowed) {
    const auto& param = GetParam();
    TempFolders folders;
    RunningProgram first(DAFREL_EXE, {}, folders.environment());
    ASSERT_TRUE(wait_for_instance_lock(folders.runtime())) << first.output();

    if (!param.second_runs) {
        EnvChanges env = folders.environment();
        env["DAFREL_ALLOW_MULTI"] = param.allow_multi;
        RunningProgram second(DAFREL_EXE, {}, env);
        auto code = second.wait_exit(10s);
        ASSERT_TRUE(code.has_value()) << "the second copy kept running";
        EXPECT_EQ(*code, 0);
        EXPECT_EQ(second.output(), "");
        EXPECT_FALSE(first.has_exited()) << first.output();
        return;
    }
    // A copy that is let through shows its page; the probe page says so.
    EnvChanges env = folders.environment();
    env["DAFREL_ALLOW_MULTI"] = param.allow_multi;
    RunningProgram second(SHELL_PROBE_EXE, {}, env);
    EXPECT_TRUE(second.wait_for_report("ready")) << second.output();
    EXPECT_FALSE(first.has_exited()) << first.output();
}

INSTANTIATE_TEST_SUITE_P(AllowMulti, SecondCopy,
                         ::testing::Values(SecondCopyCase{"Unset", std::nullopt, false},
                                           SecondCopyCase{"InvalidUtf8", std::string("\xff\xfe"),
                                                          false},
                                           SecondCopyCase{"Empty", std::string(""), true},
                                           SecondCopyCase{"AnyText", std::string("نعم"), true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StartUp, ABuildWithoutIndexHtmlStopsWithCode101AndAnErrorLine) {
    TempFolders folders;
    RunningProgram program(SHELL_PROBE_NO_INDEX_EXE, {}, folders.environment());
    auto code = program.wait_exit(20s);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 101);
    EXPECT_NE(program.output().find("generated configuration failed"), std::string::npos)
        << program.output();
}

struct SignalCase {
    const char* name;
    int number;
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class CloseSignal : public ::testing::TestWithParam<SignalCase> {};

// The signal is a close request: the page shuts its backend down and destroys the window, or,
// before the page listens, the host destroys it.
TEST_P(CloseSignal, EndsTheRunningProgramWithCode0) {
    TempFolders folders;
    RunningProgram program(DAFREL_EXE, {}, folders.environment());
    ASSERT_TRUE(wait_for_instance_lock(folders.runtime())) << program.output();
    program.send_signal(GetParam().number);
    auto code = program.wait_exit(30s);
    ASSERT_TRUE(code.has_value()) << program.output();
    EXPECT_EQ(*code, 0) << program.output();
}

INSTANTIATE_TEST_SUITE_P(Signals, CloseSignal,
                         ::testing::Values(SignalCase{"Term", SIGTERM}, SignalCase{"Int", SIGINT},
                                           SignalCase{"Hup", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dafrel::testing
