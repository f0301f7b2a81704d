/*
 * Checks os_error_text, which renders an errno as its Arabic description followed by " (os error
 * N)". It also checks arabic_os_description, which is empty for a code with no Arabic wording. For
 * such codes os_error_text falls back to strerror's text in the same shape. The table shows that
 * EACCES and EPERM share one wording and that EROFS keeps the system's words after its Arabic.
 */
#include "platform/linux/host/os_error.hh"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace dafrel::platform {
namespace {

// One expected row: the errno value and the exact text that must come before the " (os error N)"
// suffix.
struct Described {
    int code;
    const char* text;
};

class ArabicOsError : public ::testing::TestWithParam<Described> {};

TEST_P(ArabicOsError, IsTheArabicDescriptionWithTheCodeInParentheses) {
    const Described& expected = GetParam();
    // The suffix is built from the same code, so each row checks both the wording and the number
    // it carries.
    EXPECT_EQ(os_error_text(expected.code),
              std::string(expected.text) + " (os error " + std::to_string(expected.code) + ")");
}

INSTANTIATE_TEST_SUITE_P(CommonFailures, ArabicOsError,
                         ::testing::Values(Described{ECONNREFUSED, "رفض الجهاز الاتصال"},
                                           Described{ETIMEDOUT, "انتهت مهلة الاتصال"},
                                           Described{ENETUNREACH, "لا طريق إلى هذه الشبكة"},
                                           Described{EHOSTUNREACH, "لا طريق إلى هذا الجهاز"},
                                           Described{ECONNRESET, "قطع الجهاز الاتصال"},
                                           Described{ENOENT, "الملف أو المجلد غير موجود"},
                                           Described{EACCES, "لا صلاحية لهذه العملية"},
                                           Described{EPERM, "لا صلاحية لهذه العملية"},
                                           Described{ENOSPC, "لا مساحة كافية على القرص"},
                                           // The system's own words after the Arabic.
                                           Described{EROFS,
                                                     "لا يُكتب على هذا القرص أو الفلاشة: هو للقراءة "
                                                     "فقط (Read-only file system)"}));

// Both halves of the fallback are checked for each code: no Arabic description exists, and the
// whole text is strerror's words plus the usual suffix.
TEST(OsErrorText, AnyOtherCodeKeepsTheSystemsOwnWords) {
    for (int code : {ENOTDIR, EISDIR, EEXIST, EIO}) {
        EXPECT_TRUE(arabic_os_description(code).empty()) << code;
        EXPECT_EQ(os_error_text(code),
                  std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")");
    }
}

}  // namespace
}  // namespace dafrel::platform
