/*
 * Checks where the folder chooser starts: removable_media_folder(root, user, home) answers
 * root/media/<user> when that is a folder, else root/run/media/<user>, else home. Each case builds
 * its folders and plain files under a fresh temporary root, so the search sees only them.
 */
#include "platform/linux/shell/folder_start.hh"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace dafrel::shell {
namespace {

namespace fs = std::filesystem;

struct StartCase {
    const char* name;
    std::vector<const char*> folders;  // made under the test's root
    std::vector<const char*> files;    // plain files under the test's root
    const char* user;
    const char* expected;  // under the root; "HOME" for the home folder
};

class FolderChooserStart : public ::testing::TestWithParam<StartCase> {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X's in pattern in place, so m_root gets the folder it actually
        // created; the home folder lives under the same root and goes with it.
        char pattern[] = "/tmp/folder-start-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        m_home = m_root / "home" / "owner";
        fs::create_directories(m_home);
    }
    void TearDown() override {
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    fs::path m_root;
    fs::path m_home;
};

TEST_P(FolderChooserStart, OpensWhereTheUsersSticksAreMountedElseAtHome) {
    const StartCase& c = GetParam();
    for (const char* folder : c.folders) fs::create_directories(m_root / folder);
    for (const char* file : c.files) std::ofstream(m_root / file) << "not a folder\n";
    // "HOME" is a marker in the table, not a folder name.
    const fs::path expected =
        std::string(c.expected) == "HOME" ? m_home : m_root / fs::path(c.expected);
    // The answer is the user's folder itself, not a stick inside it: media/owner/STICK yields
    // media/owner. A plain file at media/owner is passed over for run/media/owner, and an empty
    // user name gives home even though media exists.
    EXPECT_EQ(removable_media_folder(m_root, c.user, m_home), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Mounts, FolderChooserStart,
    ::testing::Values(
        StartCase{"debian media folder", {"media/owner/STICK"}, {}, "owner", "media/owner"},
        StartCase{"run media folder", {"run/media/owner"}, {}, "owner", "run/media/owner"},
        StartCase{
            "both, media first", {"media/owner", "run/media/owner"}, {}, "owner", "media/owner"},
        StartCase{"another user's sticks only",
                  {"media/cashier", "run/media/cashier"},
                  {},
                  "owner",
                  "HOME"},
        StartCase{"no media folder", {}, {}, "owner", "HOME"},
        StartCase{"a file where the folder would be",
                  {"run/media/owner", "media"},
                  {"media/owner"},
                  "owner",
                  "run/media/owner"},
        StartCase{"no user name", {"media"}, {}, "", "HOME"}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

}  // namespace
}  // namespace dafrel::shell
