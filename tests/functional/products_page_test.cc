// The products page in the real program, driven by clicks and typing: after first setup a
// product is added through the form and its price edited; the page lists both states, the
// database holds the edit, and the page's text is set in the bundled Arabic font. Then a
// catalogue of 5,000 products, scrolled, searched and picked with real keys.
#include <gtest/gtest.h>

#include "key_steps.hh"
#include "program_run.hh"
#include "sqlite_handles.hh"

namespace dafrel::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct StoredProduct {
    std::string name;
    long long price_minor = -1;
    long long qty_milli = -1;
};

std::optional<StoredProduct> stored_product(const fs::path& database, const std::string& name) {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(database.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    SqlitePtr db(raw);
    sqlite3_stmt* raw_statement = nullptr;
    const char* sql = "SELECT name, price_minor, qty_milli FROM products WHERE name = ?";
    if (sqlite3_prepare_v2(db.get(), sql, -1, &raw_statement, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db.get());
        return std::nullopt;
    }
    StatementPtr statement(raw_statement);
    sqlite3_bind_text(statement.get(), 1, name.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(statement.get()) != SQLITE_ROW) return std::nullopt;
    return StoredProduct{reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0)),
                         sqlite3_column_int64(statement.get(), 1),
                         sqlite3_column_int64(statement.get(), 2)};
}

TEST(ProductsPage, AddsAndEditsAProductThroughTheFormInTheBundledArabicFont) {
    TempFolders folders;
    EnvChanges env = folders.environment();
    env["DAFREL_SELFTEST"] = std::nullopt;
    env["DAFREL_SELFTEST_UI"] = std::nullopt;
    const std::string driver = std::string("--init-script=") + DAFREL_SOURCE_DIR +
                               "/tests/functional/init_scripts/products_page.js";
    const std::string page_driver = std::string("--init-script=") + DAFREL_SOURCE_DIR +
                                    "/tests/functional/init_scripts/page_driver.js";
    RunningProgram program(SHELL_PROBE_APP_EXE, {page_driver, driver}, env);

    auto seen = program.wait_for_report("products-page", 90s);
    ASSERT_TRUE(seen.has_value()) << program.output();
    EXPECT_EQ((*seen)["error"], nullptr) << program.output();
    EXPECT_EQ((*seen)["steps"], (json{"set up", "products page", "added", "edited"}));

    const json& rows = (*seen)["rows"];
    ASSERT_EQ(rows.size(), 1u) << rows.dump();
    const std::string row = rows[0].get<std::string>();
    EXPECT_NE(row.find("عدس مجروش"), std::string::npos) << row;
    EXPECT_NE(row.find("12,500"), std::string::npos) << row;
    EXPECT_NE(row.find("7 قطعة"), std::string::npos) << row;

    const json& font = (*seen)["font"];
    EXPECT_NE(font["family"].get<std::string>().find("IBM Plex Sans Arabic"), std::string::npos)
        << font.dump();
    EXPECT_GE(font["loaded_faces"].get<int>(), 1) << font.dump();
    EXPECT_EQ(font["check"], true) << font.dump();

    auto product = stored_product(folders.root() / "data" / "dafrel.db", "عدس مجروش");
    ASSERT_TRUE(product.has_value());
    EXPECT_EQ(product->price_minor, 1'250'000);
    EXPECT_EQ(product->qty_milli, 7'000);
}

TEST(ProductsPage, DrawsAFiveThousandCatalogueAScreenfulAtATimeAndFindsEditsAndPicksFarDown) {
    auto run = play_page_script("large_catalogue.js", "catalogue-step-", "catalogue-done");
    if (run.no_xdotool) GTEST_SKIP() << "xdotool is not installed (scripts/setup.sh)";
    ASSERT_TRUE(run.last.has_value()) << run.failure << "\n" << run.output;
    const json& last = *run.last;
    ASSERT_EQ(last["error"], nullptr) << last.dump();
    const json& seen = last["seen"];

    // A screenful and a few rows around it, whatever the catalogue's size; End and Home, pressed
    // in the list's box, bring its last and first rows into view.
    EXPECT_LT(seen["opened"]["drawn"].get<int>(), 60) << seen.dump();
    EXPECT_EQ(seen["opened"]["first_in_view"], true) << seen.dump();
    EXPECT_EQ(seen["end"]["last"], true) << seen.dump();
    EXPECT_LT(seen["end"]["drawn"].get<int>(), 60) << seen.dump();

    // The focused button of a row scrolled far away stays in the page and keeps the focus.
    EXPECT_EQ(seen["focus_kept"]["focused"], true) << seen.dump();
    EXPECT_EQ(seen["focus_kept"]["connected"], true) << seen.dump();
    EXPECT_LT(seen["focus_kept"]["drawn"].get<int>(), 60) << seen.dump();

    // A code typed key by key finds the one product; its edit is stored and the search stays.
    EXPECT_EQ(seen["found"], json({"صنف رقم 4321"})) << seen.dump();
    EXPECT_EQ(seen["edited"]["stored"], 275'000) << seen.dump();
    EXPECT_EQ(seen["edited"]["search"], "6290000004321") << seen.dump();

    // Its label button opens the labels page on it, chosen and in view; another is found and
    // picked.
    EXPECT_EQ(seen["labels_opened"]["checked"], true) << seen.dump();
    EXPECT_EQ(seen["labels_opened"]["in_view"], true) << seen.dump();
    EXPECT_LT(seen["labels_opened"]["drawn"].get<int>(), 60) << seen.dump();
    EXPECT_EQ(seen["labels"], "ملصقان") << seen.dump();
}

}  // namespace
}  // namespace dafrel::testing
