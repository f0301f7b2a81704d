#pragma once
// Photographs the whole X screen the tests run on (Xvfb), for pictures kept beside the results.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "program_run.hh"

namespace dafrel::testing {

struct ScreenShot {
    int width = 0;
    int height = 0;
    // Different colours seen in a sample of the picture: a blank or one-colour screen has few.
    int colours = 0;
};

// A picture read back for measuring: 8-bit RGB rows.
class Picture {
  public:
    static std::optional<Picture> load(const std::filesystem::path& path, std::string& error);
    int width() const { return m_width; }
    int height() const { return m_height; }
    // 0 (black) to 255 (white): the mean of the three channels.
    int lightness(int x, int y) const;
    bool is_red(int x, int y) const;

  private:
    int m_width = 0;
    int m_height = 0;
    std::vector<unsigned char> m_rgb;
};

// Writes a PNG handed over as base64 text (a page's canvas output); the error text on failure.
bool save_base64_png(const std::string& base64, const std::filesystem::path& path,
                     std::string& error);

// An X server of the test's own, so windows of tests running beside it never cover its pictures.
class PrivateDisplay {
  public:
    explicit PrivateDisplay(int width = 1366, int height = 900);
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
