/*
 * Turns errno values into the text shown to the user: an Arabic phrase for common network, file,
 * permission and disk failures, else strerror's text, always followed by the code. OsError keeps
 * that text as its what() and the code itself.
 */
#include "os_error.hh"

#include <cerrno>
#include <cstring>

#include "platform/system_error.hh"

namespace dafrel::platform {

// EACCES and EPERM share one phrase; any other code answers empty, which os_error_text takes to
// mean that strerror's text is used.
std::string_view arabic_os_description(int code) {
    switch (code) {
        case ECONNREFUSED:
            return "رفض الجهاز الاتصال";
        case ETIMEDOUT:
            return "انتهت مهلة الاتصال";
        case ENETUNREACH:
            return "لا طريق إلى هذه الشبكة";
        case EHOSTUNREACH:
            return "لا طريق إلى هذا الجهاز";
        case ECONNRESET:
            return "قطع الجهاز الاتصال";
        case ENOENT:
            return "الملف أو المجلد غير موجود";
        case EACCES:
        case EPERM:
            return "لا صلاحية لهذه العملية";
        case ENOSPC:
            return "لا مساحة كافية على القرص";
        case EROFS:
            return "لا يُكتب على هذا القرص أو الفلاشة: هو للقراءة فقط (Read-only file system)";
        default:
            return {};
    }
}

std::string os_error_text(int code) {
    std::string_view arabic = arabic_os_description(code);
    std::string text = arabic.empty() ? std::string(std::strerror(code)) : std::string(arabic);
    return text + " (os error " + std::to_string(code) + ")";
}

// The numeric code is kept beside the text, so callers can branch on it, as accept does for
// ETIMEDOUT.
OsError::OsError(int code) : std::runtime_error(os_error_text(code)), m_code(code) {}

}  // namespace dafrel::platform
