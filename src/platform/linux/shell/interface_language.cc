#include "interface_language.hh"

#include <gtk/gtk.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace dafrel::shell {
namespace {

bool plain_c(const char* locale) {
    return !locale || !*locale || std::strcmp(locale, "C") == 0 ||
           std::strcmp(locale, "POSIX") == 0;
}

}  // namespace

void use_arabic_interface() {
    std::setlocale(LC_ALL, "");
    // gettext ignores LANGUAGE under the plain C locale. C.UTF-8 is on every glibc system and
    // differs from C only in its character set. Set in the environment, because gtk_init reads
    // the locale from there again, and so that WebKit's own processes follow.
    if (plain_c(std::setlocale(LC_MESSAGES, nullptr))) {
        if (plain_c(std::getenv("LC_ALL"))) unsetenv("LC_ALL");
        setenv("LC_MESSAGES", "C.UTF-8", 1);
    }
    setenv("LANGUAGE", "ar", 1);
    std::setlocale(LC_ALL, "");
}

void use_right_to_left_widgets() { gtk_widget_set_default_direction(GTK_TEXT_DIR_RTL); }

}  // namespace dafrel::shell
