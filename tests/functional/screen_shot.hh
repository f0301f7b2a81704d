#pragma once
// Photographs the whole X screen the tests run on (Xvfb), for pictures kept beside the results.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "program_run.hh"

namespace dafrel::testing {

struct ScreenShot {
    int width = 0;
    int height = 0;
    // Different colours seen in a sample of the picture: a blank or one-colour screen has few.
    int colours = 0;
};

// An X server of the test's own, so windows of tests running beside it never cover its pictures.
class PrivateDisplay {
  public:
    PrivateDisplay();
    // The display name, e.g. ":7"; empty when the server did not start.
    const std::string& name() const { return m_name; }

  private:
    std::unique_ptr<RunningProgram> m_server;
    std::string m_name;
};

// Saves the screen of the display named by DISPLAY as PNG; the error text when the display cannot
// be read or the file written.
std::optional<ScreenShot> save_screen_png(const std::filesystem::path& path, std::string& error);

// Where pictures of a test run go: $DAFREL_ARTIFACTS when set, else the given fallback folder.
std::filesystem::path artifacts_folder(const std::filesystem::path& fallback);

}  // namespace dafrel::testing
