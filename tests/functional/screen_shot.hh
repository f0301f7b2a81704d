#pragma once
// Photographs the whole X screen the tests run on (Xvfb), for pictures kept beside the results.
#include <filesystem>
#include <optional>
#include <string>

namespace dafrel::testing {

struct ScreenShot {
    int width = 0;
    int height = 0;
    // Different colours seen in a sample of the picture: a blank or one-colour screen has few.
    int colours = 0;
};

// Saves the screen as PNG; the error text when the display cannot be read or the file written.
std::optional<ScreenShot> save_screen_png(const std::filesystem::path& path, std::string& error);

// Where pictures of a test run go: $DAFREL_ARTIFACTS when set, else the given fallback folder.
std::filesystem::path artifacts_folder(const std::filesystem::path& fallback);

}  // namespace dafrel::testing
