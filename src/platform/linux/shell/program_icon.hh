#pragma once
// The program's icon (drawn by scripts/icon/make_icon.py), compiled into the executable.

namespace dafrel::shell {

// Every window of the program shows the icon; false when its bytes cannot be read as a picture.
bool use_program_icon();

}  // namespace dafrel::shell
