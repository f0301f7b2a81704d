#pragma once
// The real pages in the program on an X screen of their own, driven by the page driver and a
// test's page script, with the start-up self tests off: what most page tests start with.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "program_run.hh"
#include "screen_shot.hh"

namespace dafrel::testing {

class PageRun {
  public:
    // `script`: a file of init_scripts run after the page driver. The test's own DISPLAY becomes
    // the program's screen, for its photographs.
    explicit PageRun(const std::string& script, int width = 1366, int height = 900);
    PageRun(const PageRun&) = delete;
    PageRun& operator=(const PageRun&) = delete;

    // False when Xvfb did not start; nothing runs then.
    bool started() const { return m_program != nullptr; }
    RunningProgram& program() { return *m_program; }

    // Saves the screen as "<moment>.png" beside the results and lets the page go on past that
    // moment; the picture's path, or nullopt with the error.
    std::optional<std::filesystem::path> photograph(const std::string& moment, std::string& error);

  private:
    PrivateDisplay m_display;
    TempFolders m_folders;
    std::filesystem::path m_pictures;
    std::unique_ptr<RunningProgram> m_program;
};

}  // namespace dafrel::testing
