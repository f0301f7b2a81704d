# The program's icon as bytes in the executable (drawn by scripts/icon/make_icon.py).
set(PROGRAM_ICON_PNG ${CMAKE_SOURCE_DIR}/src/platform/linux/shell/resources/dafrel-icon.png)
set(PROGRAM_ICON_CC ${CMAKE_BINARY_DIR}/program_icon_png.cc)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROGRAM_ICON_PNG})
file(READ ${PROGRAM_ICON_PNG} PROGRAM_ICON_HEX HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," PROGRAM_ICON_BYTES "${PROGRAM_ICON_HEX}")
file(CONFIGURE OUTPUT ${PROGRAM_ICON_CC} CONTENT "#include <cstdint>
#include <span>

namespace dafrel::shell {
namespace {
const std::uint8_t bytes[] = {@PROGRAM_ICON_BYTES@};
}
extern const std::span<const std::uint8_t> program_icon_png;
const std::span<const std::uint8_t> program_icon_png(bytes);
}  // namespace dafrel::shell
" @ONLY)
