// GTK's own widgets follow the program's language: right to left, with GTK's Arabic texts, also
// when the machine runs under the plain C locale.
#include "platform/linux/shell/interface_language.hh"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <clocale>
#include <cstdlib>

namespace dafrel::shell {
namespace {

TEST(InterfaceLanguage, GtkWidgetsAreRightToLeftAndSpeakArabicUnderTheCLocale) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) unsetenv(name);

    use_arabic_interface();
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display";
    use_right_to_left_widgets();

    EXPECT_EQ(gtk_widget_get_default_direction(), GTK_TEXT_DIR_RTL);
    // The file chooser's buttons and GTK's own direction hint come from its Arabic catalogue.
    EXPECT_STREQ(g_dgettext("gtk30", "_Cancel"), "أ_لغِ");
    EXPECT_STREQ(g_dgettext("gtk30", "default:LTR"), "default:RTL");
    // Numbers keep the machine's conventions: only the messages changed.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

}  // namespace
}  // namespace dafrel::shell
