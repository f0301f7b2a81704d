#pragma once

namespace dafrel::shell {

// GTK's own widgets (pop-up lists of select fields, file dialogs, WebKit's menus) right to left
// and in Arabic where GTK and WebKit carry Arabic texts, whatever the machine's language. Call
// before gtk_init; only messages change, so numbers and dates keep the machine's conventions.
void use_arabic_interface();

// After gtk_init: GTK's default widget direction right to left.
void use_right_to_left_widgets();

}  // namespace dafrel::shell
