// The interface self test in the real program: first setup, a sale and the PIN sign-in driven
// through the screens, checked in its result file and in the database it leaves behind; and the
// same run held at two moments to photograph the setup form and the sales screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "program_run.hh"
#include "screen_shot.hh"
#include "sqlite_handles.hh"

namespace dafrel::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const json all_steps = {
    "setup screen shown",
    "setup via screen → sale screen",
    "bundled Arabic font applied",
    "product added; reloading",
    "PIN screen after reload (session not kept in page)",
    "signed in with PIN",
    "sale from the screen: saved toast",
    "invoice in database: 6,000",
    "footer shows on-device save",
};

EnvChanges selftest_environment(const TempFolders& folders) {
    EnvChanges env = folders.environment();
    env["DAFREL_SELFTEST_UI"] = "1";
    env["DAFREL_SELFTEST"] = std::nullopt;
    return env;
}

json read_json(const fs::path& path) {
    std::ifstream file(path);
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return json::parse(text, nullptr, false);
}

// Rows of one query as text columns, read after the program has ended.
std::vector<std::vector<std::string>> query(const fs::path& database, const char* sql) {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(database.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    SqlitePtr db(raw);
    sqlite3_stmt* raw_statement = nullptr;
    if (sqlite3_prepare_v2(db.get(), sql, -1, &raw_statement, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db.get());
        return {};
    }
    StatementPtr statement(raw_statement);
    std::vector<std::vector<std::string>> rows;
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int column = 0; column < sqlite3_column_count(statement.get()); ++column) {
            const unsigned char* text = sqlite3_column_text(statement.get(), column);
            row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

TEST(InterfaceSelfTest, SetsUpSellsAndSignsInAgainThroughTheScreensOfAFreshInstallation) {
    TempFolders folders;
    const fs::path data = folders.root() / "data";
    RunningProgram program(DAFREL_EXE, {}, selftest_environment(folders));
    auto code = program.wait_exit(90s);
    ASSERT_TRUE(code.has_value()) << "the self test did not end the program\n" << program.output();
    EXPECT_EQ(*code, 0) << program.output();

    json result = read_json(data / "selftest-ui.json");
    EXPECT_EQ(result, (json{{"ok", true}, {"steps", all_steps}, {"errors", json::array()}}))
        << program.output();

    // What the screens left in the database: the owner, the product and one cash sale of 6,000.
    const fs::path database = data / "dafrel.db";
    EXPECT_EQ(query(database, "SELECT name, role FROM users"),
              (std::vector<std::vector<std::string>>{{"المالك", "owner"}}));
    EXPECT_EQ(query(database,
                    "SELECT json_extract(value_json, '$.name'), "
                    "json_extract(value_json, '$.business_type') FROM settings "
                    "WHERE key = 'shop'"),
              (std::vector<std::vector<std::string>>{{"مقهى التجربة", "retail"}}));
    EXPECT_EQ(query(database, "SELECT payment, status, total_minor FROM invoices"),
              (std::vector<std::vector<std::string>>{{"cash", "posted", "600000"}}));
    EXPECT_EQ(query(database, "SELECT name, qty_milli, unit_price_minor FROM invoice_lines"),
              (std::vector<std::vector<std::string>>{{"شاي", "2000", "300000"}}));
    EXPECT_EQ(query(database, "SELECT qty_milli FROM products WHERE id = 't1'"),
              (std::vector<std::vector<std::string>>{{"48000"}}));
}

TEST(InterfaceSelfTest, TheSetupFormAndTheSalesScreenArePhotographedOnTheWay) {
    PrivateDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    // The program and this process's photographs both use the private display.
    setenv("DISPLAY", display.name().c_str(), 1);
    TempFolders folders;
    const fs::path data = folders.root() / "data";
    const fs::path pictures = artifacts_folder(folders.root() / "pictures");
    const std::string pauses = std::string("--init-script=") + DAFREL_SOURCE_DIR +
                               "/tests/functional/init_scripts/screen_pauses.js";
    EnvChanges env = selftest_environment(folders);
    env["DISPLAY"] = display.name();
    RunningProgram program(SHELL_PROBE_APP_EXE, {pauses}, env);

    for (const std::string moment : {"setup", "sale"}) {
        SCOPED_TRACE(moment);
        ASSERT_TRUE(program.wait_for_report("shot-" + moment, 60s)) << program.output();
        const fs::path picture = pictures / ("ui-" + moment + "-screen.png");
        std::string error;
        auto shot = save_screen_png(picture, error);
        ASSERT_TRUE(shot.has_value()) << error;
        EXPECT_GE(shot->width, 1280);
        EXPECT_GE(shot->height, 800);
        // Text, fields and buttons give many shades; a blank or unpainted window gives a few.
        EXPECT_GT(shot->colours, 40) << picture;
        std::ofstream(data / ("shot-" + moment + ".done")) << "taken\n";
    }

    auto code = program.wait_exit(60s);
    ASSERT_TRUE(code.has_value()) << program.output();
    EXPECT_EQ(*code, 0) << program.output();
    EXPECT_EQ(read_json(data / "selftest-ui.json")["ok"], true) << program.output();
}

}  // namespace
}  // namespace dafrel::testing
