/*
 * Tests build_app_info, which reads variables and the executable path only through the two
 * callbacks of AppInfoSources, so most tests edit the fixture's map and optional path instead of
 * the process environment. The answer is a JSON object. The tests check the data folder, which the
 * call creates with owner-only rights, and the optional save folder. They also check the selftest
 * port and flag, and the install kind, which is read from a variable or from a file beside the
 * executable. A failure surfaces as an exception whose text is the system's error message. The
 * last test goes through a CommandHost dispatcher and the real process environment instead.
 */
#include "app_info.hh"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <map>

#include "command_test_support.hh"

namespace dafrel {
namespace {

using namespace test_support;

// app_info over a fixed environment and an executable placed in a scratch folder.
class AppInfo : public ::testing::Test {
  protected:
    // The sources are rebuilt on each call, so edits made to environment or executable between
    // calls are seen by the next call.
    Json info() {
        AppInfoSources sources{
            [this](const char* name) -> std::optional<std::string> {
                // A missing key answers nullopt, which lets a test tell an unset variable from one
                // set to the empty string.
                auto found = environment.find(name);
                if (found == environment.end()) return std::nullopt;
                return found->second;
            },
            [this]() -> std::optional<std::string> { return executable; },
        };
        return build_app_info(sources);
    }
    // Gives back the exception text of a call that is expected to throw. A call that answers
    // instead records a failure and gives an empty string.
    std::string failure() {
        try {
            Json answer = info();
            ADD_FAILURE() << "answered " << answer.dump();
        } catch (const std::exception& error) {
            return error.what();
        }
        return {};
    }

    // Fixes the umask for each test, so the rights of created folders do not depend on the
    // runner's own setting.
    ScopedUmask umask_077{077};
    TempFolder folder;
    // The default data folder is a child of the scratch folder that does not exist yet, so the
    // first info() call has to create it.
    std::map<std::string, std::string> environment{{"DAFREL_USER_DATA", folder.path("data")}};
    // The path points into the scratch folder, but no executable is written there. The
    // install-kind tests write bin/install-kind.txt beside it.
    std::optional<std::string> executable = folder.path("bin/dafrel");
};

TEST_F(AppInfo, AnswersEveryKeyAndCreatesTheDataFolderForTheOwnerOnly) {
    // Apart from the data folder, an environment holding only DAFREL_USER_DATA answers null or
    // false for every optional key.
    Json answer = info();
    // The zone's table is the system's, told apart below.
    ASSERT_TRUE(answer["local_zone"].is_object());
    answer.erase("local_zone");
    EXPECT_EQ(answer, Json::parse(R"({
        "data_dir": ")" + folder.path("data") +
                                  R"(", "version": "1.5.0",
        "selftest_port": null, "selftest_ui": false, "android": false,
        "save_dir": null, "install_kind": null})"));
    EXPECT_EQ(permission_bits(folder.path("data")), 0700u);
}

TEST_F(AppInfo, CreatesMissingParentsAndRecreatesARemovedFolder) {
    environment["DAFREL_USER_DATA"] = folder.path("a/b/data");
    info();
    // The second call must recreate the removed folder and both of its missing parents, each with
    // rights 0700.
    std::filesystem::remove_all(folder.path("a"));
    EXPECT_EQ(info()["data_dir"], folder.path("a/b/data"));
    EXPECT_EQ(permission_bits(folder.path("a")), 0700u);
    EXPECT_EQ(permission_bits(folder.path("a/b/data")), 0700u);
}

TEST_F(AppInfo, AnExistingDataFolderOpenToOthersIsMadeTheOwnersOnly) {
    std::filesystem::create_directory(folder.path("data"));
    // A 0700 result after chmod 0755 shows that the call narrows the rights of a folder that
    // already exists, not only of ones it creates.
    ASSERT_EQ(chmod(folder.path("data").c_str(), 0755), 0);
    info();
    EXPECT_EQ(permission_bits(folder.path("data")), 0700u);
}

TEST_F(AppInfo, AnUncreatableDataFolderFailsWithTheSystemText) {
    // Using a regular file as a parent makes creation fail, and the expected text is the system
    // message followed by its error number.
    write_raw_file(folder.path("file"), "x");
    environment["DAFREL_USER_DATA"] = folder.path("file/data");
    EXPECT_EQ(failure(), "Not a directory (os error 20)");
}

struct FallbackCase {
    const char* label;
    std::optional<std::string> user_data;
    friend void PrintTo(const FallbackCase& c, std::ostream* os) { *os << c.label; }
};

class AppInfoDefaultFolder : public AppInfo, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(AppInfoDefaultFolder, FallsBackToTheXdgDataFolderWithTheApplicationId) {
    // XDG_DATA_HOME goes into the real process environment, not the fixture map, so the fallback
    // must read it outside the getenv callback.
    ScopedEnvironment xdg("XDG_DATA_HOME", folder.path("xdg").c_str());
    environment.erase("DAFREL_USER_DATA");
    if (GetParam().user_data) environment["DAFREL_USER_DATA"] = *GetParam().user_data;
    EXPECT_EQ(info()["data_dir"], folder.path("xdg/com.dafrel.pos"));
    EXPECT_EQ(permission_bits(folder.path("xdg/com.dafrel.pos")), 0700u);
}

// An unset, empty or non-UTF-8 DAFREL_USER_DATA all fall back to the same XDG folder.
INSTANTIATE_TEST_SUITE_P(Table, AppInfoDefaultFolder,
                         ::testing::Values(FallbackCase{"unset", std::nullopt},
                                           FallbackCase{"empty", ""},
                                           FallbackCase{"not UTF-8", "/tmp/caf\xE9"}),
                         [](const auto& info) {
                             // Test names may hold only letters and digits besides '_', so every
                             // other character of the label is replaced ("not UTF-8" becomes
                             // "not_UTF_8").
                             std::string name = info.param.label;
                             std::replace_if(
                                 name.begin(), name.end(), [](char c) { return !std::isalnum(c); },
                                 '_');
                             return name;
                         });

TEST_F(AppInfo, RelativeFoldersAreTakenAgainstTheCurrentFolder) {
    // Both relative values are resolved against the working folder at call time, so the scratch
    // folder is made current around info() and then put back.
    std::string previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.root());
    environment["DAFREL_USER_DATA"] = "shop-data";
    environment["DAFREL_SAVE_DIR"] = "exports";
    Json answer = info();
    std::filesystem::current_path(previous);
    EXPECT_EQ(answer["data_dir"], folder.path("shop-data"));
    EXPECT_EQ(answer["save_dir"], folder.path("exports"));
    EXPECT_TRUE(std::filesystem::is_directory(folder.path("shop-data")));
}

TEST_F(AppInfo, SaveFolderIsTakenUnchangedWhenSetAndNotEmpty) {
    // The value keeps its trailing blank and its non-Latin letters. Only the empty string maps to
    // null.
    environment["DAFREL_SAVE_DIR"] = "/srv/الفواتير ";
    EXPECT_EQ(info()["save_dir"], "/srv/الفواتير ");
    environment["DAFREL_SAVE_DIR"] = "";
    EXPECT_EQ(info()["save_dir"], nullptr);
}

struct PortCase {
    std::string text;
    std::optional<std::uint16_t> port;
    friend void PrintTo(const PortCase& c, std::ostream* os) { *os << Json(c.text).dump(); }
};

class SelftestPort : public ::testing::TestWithParam<PortCase> {};

TEST_P(SelftestPort, ParsesAnOptionalPlusAndDigitsUpTo65535) {
    EXPECT_EQ(parse_selftest_port(GetParam().text), GetParam().port);
}

// Leading zeros and one leading plus are accepted. Any blank, a minus, a second plus, a non-digit
// or a value above 65535 gives nullopt, including a number too long for any integer type.
INSTANTIATE_TEST_SUITE_P(
    Table, SelftestPort,
    ::testing::Values(PortCase{"8080", 8080}, PortCase{"+8080", 8080}, PortCase{"0", 0},
                      PortCase{"65535", 65535}, PortCase{"0008080", 8080},
                      PortCase{"8080 ", std::nullopt}, PortCase{" 8080", std::nullopt},
                      PortCase{"-1", std::nullopt}, PortCase{"65536", std::nullopt},
                      PortCase{"99999999999999999999999", std::nullopt}, PortCase{"", std::nullopt},
                      PortCase{"+", std::nullopt}, PortCase{"++1", std::nullopt},
                      PortCase{"80a", std::nullopt}));

TEST_F(AppInfo, SelftestValuesComeFromTheEnvironment) {
    environment["DAFREL_SELFTEST"] = "+8080";
    environment["DAFREL_SELFTEST_UI"] = "1";
    Json answer = info();
    EXPECT_EQ(answer["selftest_port"], 8080);
    EXPECT_EQ(answer["selftest_ui"], true);
    // Only the exact text "1" sets the flag. Other spellings, padded, empty or invalid values all
    // read as false.
    for (const char* value : {"yes", "true", "01", " 1", "1 ", "", "\xFF"}) {
        environment["DAFREL_SELFTEST_UI"] = value;
        EXPECT_EQ(info()["selftest_ui"], false) << value;
    }
    // An invalid byte after the digits makes the whole port null rather than 80.
    environment["DAFREL_SELFTEST"] = "80\xFF";
    EXPECT_EQ(info()["selftest_port"], nullptr);
}

struct KindCase {
    const char* label;
    // nullopt leaves the variable unset, and for file it means no install-kind.txt is written.
    std::optional<std::string> variable;
    std::optional<std::string> file;
    Json kind;
    friend void PrintTo(const KindCase& c, std::ostream* os) { *os << c.label; }
};

class InstallKind : public AppInfo, public ::testing::WithParamInterface<KindCase> {};

TEST_P(InstallKind, ComesFromTheVariableElseTheFileBesideTheExecutable) {
    const auto& c = GetParam();
    std::filesystem::create_directory(folder.path("bin"));
    if (c.variable) environment["DAFREL_INSTALL_KIND"] = *c.variable;
    if (c.file) write_raw_file(folder.path("bin/install-kind.txt"), *c.file);
    EXPECT_EQ(info()["install_kind"], c.kind);
}

// File text is trimmed of blanks, including a byte order mark and non-ASCII blanks, and then
// lowered. A valid, non-empty variable wins and is final even when its word is rejected, while an
// empty or invalid one falls through to the file. Of these words only shop and restaurant are
// accepted.
INSTANTIATE_TEST_SUITE_P(
    Table, InstallKind,
    ::testing::Values(
        KindCase{"file_trimmed_and_lowered", std::nullopt, " Restaurant\r\n", "restaurant"},
        KindCase{"file_other_word", std::nullopt, "cafe", nullptr},
        KindCase{"file_with_byte_order_mark", std::nullopt, "\xEF\xBB\xBFshop\n", "shop"},
        KindCase{"file_with_unicode_blanks", std::nullopt, "\xC2\xA0shop\xE3\x80\x80", "shop"},
        KindCase{"file_not_utf8", std::nullopt, "shop\xFF", nullptr},
        KindCase{"file_missing", std::nullopt, std::nullopt, nullptr},
        KindCase{"variable_wins_over_file", "SHOP", "restaurant", "shop"},
        KindCase{"empty_variable_falls_back", "", "restaurant", "restaurant"},
        KindCase{"invalid_variable_falls_back", "shop\xFF", "restaurant", "restaurant"},
        KindCase{"variable_other_word_no_fallback", "bakery", "restaurant", nullptr},
        KindCase{"inner_blank_counts", std::nullopt, "sh op", nullptr}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(AppInfo, WithoutAnExecutablePathTheFileIsNotConsulted) {
    // With no executable path there is no folder in which to look for install-kind.txt.
    executable.reset();
    EXPECT_EQ(info()["install_kind"], nullptr);
}

// This test goes through the real dispatcher and process environment, and asks from the "kitchen"
// window to show that app_info is answered there too.
TEST(AppInfoCommand, AnyWindowMayAskThroughTheDispatcher) {
    TempFolder folder;
    ScopedEnvironment data("DAFREL_USER_DATA", folder.path("data").c_str());
    ScopedEnvironment kind("DAFREL_INSTALL_KIND", "restaurant");
    CommandHost host;
    CommandOutcome outcome = host.call("app_info", Json::object(), "kitchen");
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.value["data_dir"], folder.path("data"));
    EXPECT_EQ(outcome.value["install_kind"], "restaurant");
}

}  // namespace
}  // namespace dafrel
