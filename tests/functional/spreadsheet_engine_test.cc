// The import reader in the engine itself: WebKit's XML parser and deflate stream read the same
// fixtures the web tests read, and hostile archives get the same clear refusals.
#include <gtest/gtest.h>

#include <fstream>

#include "program_run.hh"

namespace dafrel::testing {
namespace {

using nlohmann::json;

json expected_candidates() {
    std::ifstream file(std::string(DAFREL_SOURCE_DIR) +
                       "/web/domain/sheets/fixtures/expected-candidates.json");
    return json::parse(file);
}

json engine_report() {
    TempFolders folders;
    RunningProgram probe(SHELL_PROBE_EXE, {"--page=index.html?probe=sheets"},
                         folders.environment());
    // The page deflates a 129 MiB archive first: slow on a loaded 2-core machine.
    auto report = probe.wait_for_report("sheets", 240s);
    EXPECT_TRUE(report.has_value()) << probe.output();
    EXPECT_EQ(probe.wait_exit(), 0) << probe.output();
    return report.value_or(json::object());
}

TEST(SpreadsheetEngine, FixturesReadAsInTheTestRunnerAndHostileFilesGetClearRefusals) {
    const json report = engine_report();
    const json expected = expected_candidates();
    const std::map<std::string, std::string> sources = {
        {"calc.xlsx", "calc"},
        {"calc-2003.xml", "calc"},
        {"calc.html", "calc"},
        {"calc-1256-semicolon.csv", "calc"},
        {"calc-utf16-no-bom.txt", "calc"},
        {"library-rich-text-sheet2.xlsx", "library"},
        {"library-inline-strings.xlsx", "library"},
    };
    for (const auto& [file, source] : sources) {
        const json& got = report["fixtures"][file];
        EXPECT_EQ(got, (json{{"ok", true}, {"value", expected[source]}}))
            << file << ": " << got.dump();
    }
    EXPECT_EQ(report["fixtures"]["calc.xls"]["code"], "OLD_EXCEL");

    const json damaged = {
        {"ok", false}, {"code", "BAD_FILE"}, {"message", "الملف تالف أو ليس ملف Excel"}};
    const json too_large = {
        {"ok", false},
        {"code", "BAD_FILE"},
        {"message", "الملف أكبر من أن يُقرأ. قسّمه إلى ملفات أصغر ثم اختره هنا."}};
    const std::map<std::string, json> hostile = {
        {"broken_xml", damaged},   {"doctype", damaged},    {"broken_stream", damaged},
        {"past_the_end", damaged}, {"zip_bomb", too_large}, {"wide_rows", too_large},
    };
    for (const auto& [name, refusal] : hostile) {
        EXPECT_EQ(report["hostile"][name], refusal)
            << name << ": " << report["hostile"][name].dump();
    }
}

}  // namespace
}  // namespace dafrel::testing
