// The page's own blob downloads in the real web view: saved into DAFREL_SAVE_DIR under the name the
// page gave, the page staying where it is; a write that fails is told to the page.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "program_run.hh"

namespace dafrel::testing {
namespace {

using nlohmann::json;

json run_download(const std::filesystem::path& save_dir) {
    TempFolders folders;
    auto env = folders.environment();
    env["DAFREL_SAVE_DIR"] = save_dir.string();
    RunningProgram probe(SHELL_PROBE_EXE, {"--page=index.html?probe=download"}, env);
    auto report = probe.wait_for_report("download", 60s);
    EXPECT_TRUE(report.has_value()) << probe.output();
    EXPECT_EQ(probe.wait_exit(), 0) << probe.output();
    return report.value_or(json::object());
}

TEST(PageDownloads, ABlobDownloadIsWrittenIntoTheSaveFolderReplacingAnOlderFile) {
    TempFolders out;
    std::filesystem::path file = out.root() / "dafrel-invoices-2026-03.csv";
    std::ofstream(file) << "an older export that is longer than the new one";

    json report = run_download(out.root());
    EXPECT_EQ(report, (json{{"failure", nullptr}, {"still_at", "/index.html"}}));
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "\xEF\xBB\xBF\"id\",\"client\"\n\"INV-1001-ABC\",\"سامر\"");
}

TEST(PageDownloads, AFailedWriteReachesThePage) {
    TempFolders out;
    json report = run_download(out.root() / "no-such-folder");
    ASSERT_TRUE(report["failure"].is_string()) << report.dump();
    EXPECT_EQ(report["failure"].get<std::string>().rfind("تعذّر حفظ الملف: ", 0), 0u)
        << report.dump();
    EXPECT_EQ(report["still_at"], "/index.html");
}

}  // namespace
}  // namespace dafrel::testing
