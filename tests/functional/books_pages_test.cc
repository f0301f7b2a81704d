// The clients, reports and accounts pages in the real program on a fresh data folder: a customer
// charged, paid and shown as a statement, WhatsApp links handed to the link opener, the audit log;
// a manual journal entry posted and reversed with the books balanced; each page photographed.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>

#include "program_run.hh"
#include "screen_shot.hh"

namespace dafrel::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::vector<std::string> lines_of(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// One program with a display, its own folders and a page driver; photographs on request.
class PageWalk {
  public:
    explicit PageWalk(const std::string& script, EnvChanges extra = {})
        : m_display(1366, 900),
          m_data(m_folders.root() / "data"),
          m_pictures(artifacts_folder(m_folders.root() / "pictures")) {
        setenv("DISPLAY", m_display.name().c_str(), 1);
        EnvChanges env = m_folders.environment();
        env["DISPLAY"] = m_display.name();
        env["DAFREL_SELFTEST"] = std::nullopt;
        env["DAFREL_SELFTEST_UI"] = std::nullopt;
        for (auto& [name, value] : extra) env[name] = value;
        const std::string scripts =
            std::string(DAFREL_SOURCE_DIR) + "/tests/functional/init_scripts/";
        m_program.emplace(SHELL_PROBE_APP_EXE,
                          std::vector<std::string>{"--init-script=" + scripts + "page_driver.js",
                                                   "--init-script=" + scripts + script},
                          env);
    }

    bool has_display() const { return !m_display.name().empty(); }
    const fs::path& root() const { return m_folders.root(); }
    RunningProgram& program() { return *m_program; }

    std::optional<json> photograph(const std::string& moment) {
        auto seen = m_program->wait_for_report(moment, 90s);
        if (!seen) return std::nullopt;
        std::string error;
        EXPECT_TRUE(save_screen_png(m_pictures / (moment + ".png"), error).has_value()) << error;
        std::ofstream(m_data / ("shot-" + moment + ".done")) << "taken\n";
        return seen;
    }

  private:
    PrivateDisplay m_display;
    TempFolders m_folders;
    fs::path m_data;
    fs::path m_pictures;
    std::optional<RunningProgram> m_program;
};

TEST(BooksPages, ACustomerChargedPaidAndMessagedShowsInTheStatementAndTheAuditLog) {
    TempFolders links;
    const fs::path url_log = links.root() / "opened-links.txt";
    PageWalk walk("clients_reports.js", {{"DAFREL_OPEN_URL_LOG", url_log.string()}});
    ASSERT_TRUE(walk.has_display()) << "Xvfb did not start";

    auto clients = walk.photograph("clients-page");
    ASSERT_TRUE(clients.has_value()) << walk.program().output();
    ASSERT_FALSE(clients->contains("error")) << clients->dump();
    EXPECT_TRUE(std::regex_match((*clients)["due_preset"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d{2}-\d{2})")))
        << clients->dump();
    ASSERT_EQ((*clients)["owing"].size(), 1u) << clients->dump();
    EXPECT_NE(
        // The phone kept left to right inside the Arabic line.
        (*clients)["owing"][0].get<std::string>().find(
            "\u20660944 123 456\u2069 · زبون · الرصيد 6,000 ل.س"),
        std::string::npos)
        << clients->dump();
    EXPECT_EQ((*clients)["statement"]["title"], "كشف حساب: أبو سمير");
    EXPECT_NE((*clients)["statement"]["summary"].get<std::string>().find("الرصيد: عليه 6,000 ل.س"),
              std::string::npos)
        << clients->dump();

    // The 0 of a national number becomes 963; the 00 of an international one is dropped.
    // Each press opens its link on a host task of its own, so either may be logged first.
    auto opened = lines_of(url_log);
    ASSERT_EQ(opened.size(), 2u);
    std::sort(opened.begin(), opened.end());
    EXPECT_EQ(opened[0].rfind("https://wa.me/963944123456?text=", 0), 0u) << opened[0];
    EXPECT_NE(opened[0].find("6%2C000"), std::string::npos) << opened[0];
    EXPECT_EQ(opened[1].rfind("https://wa.me/963955111222?text=", 0), 0u) << opened[1];

    auto reports = walk.photograph("reports-page");
    ASSERT_TRUE(reports.has_value()) << walk.program().output();
    ASSERT_FALSE(reports->contains("error")) << reports->dump();
    EXPECT_EQ((*reports)["title"], "التقارير");
    EXPECT_EQ((*reports)["audit"][0], (json{"دفعة من زبون", "المالك", "أبو سمير", "4,000 ل.س"}));
    EXPECT_EQ((*reports)["audit"][1], (json{"دين على زبون", "المالك", "أبو سمير", "10,000 ل.س"}));
}

TEST(BooksPages, AManualEntryPostedAndReversedKeepsTheBooksBalancedAndDatesAtMostToday) {
    PageWalk walk("accounts_page.js");
    ASSERT_TRUE(walk.has_display()) << "Xvfb did not start";

    auto accounts = walk.photograph("accounts-page");
    ASSERT_TRUE(accounts.has_value()) << walk.program().output();
    ASSERT_FALSE(accounts->contains("error")) << accounts->dump();
    const json& date = (*accounts)["date_field"];
    // The program's own date field: today as year/month/day left to right, a later day refused,
    // a day typed day first with Arabic-Indic digits read and shown in the program's order.
    EXPECT_EQ(date["type"], "text");
    EXPECT_EQ(date["dir"], "ltr");
    const std::string today = date["initial"].get<std::string>();
    ASSERT_TRUE(std::regex_match(today, std::regex(R"(\d{4}/\d{2}/\d{2})"))) << date.dump();
    EXPECT_EQ(date["future_day_note"], "بعد آخر يوم مسموح (\u2066" + today + "\u2069)");
    EXPECT_EQ(date["after_future_day"], today) << date.dump();
    const std::string first_of_month = today.substr(0, 8) + "01";
    EXPECT_EQ(date["after_other_text"], first_of_month) << date.dump();
    std::string sent = first_of_month;
    std::replace(sent.begin(), sent.end(), '/', '-');
    EXPECT_EQ(date["sent_day"], sent) << date.dump();
    const json& calendar = date["calendar"];
    EXPECT_NE(calendar["title"].get<std::string>().find(today.substr(0, 4)), std::string::npos)
        << date.dump();
    EXPECT_EQ(calendar["weekdays"], (json{"س", "ح", "ن", "ث", "ر", "خ", "ج"})) << date.dump();
    EXPECT_NE(calendar["today"].get<std::string>().find(std::to_string(std::stoi(today.substr(8)))),
              std::string::npos)
        << date.dump();
    EXPECT_EQ(calendar["focused"], true) << date.dump();
    EXPECT_EQ(calendar["inside_window"], true) << date.dump();
    EXPECT_EQ(calendar["closed"], true) << date.dump();

    EXPECT_EQ(
        (*accounts)["sheet_before"],
        (json{"sheet-status ok", "متوازنة: الأصول 500,000 = الخصوم وحقوق صاحب المحل 500,000"}));
    const std::string original = (*accounts)["entries"][1].get<std::string>();
    EXPECT_NE(original.find("إيداع رأس المال في البنك"), std::string::npos) << original;
    EXPECT_NE(original.find("قيد يدوي 1 · عُكس"), std::string::npos) << original;
    EXPECT_EQ((*accounts)["reverse_buttons"], 0);

    const json& trial = (*accounts)["trial_footer"];
    ASSERT_EQ(trial.size(), 5u) << accounts->dump();
    EXPECT_EQ(trial[2], "1,000,000") << trial.dump();
    EXPECT_EQ(trial[3], "1,000,000") << trial.dump();
    EXPECT_EQ(trial[4], "— / —") << trial.dump();
    EXPECT_EQ((*accounts)["sheet_after"][0], "sheet-status ok") << accounts->dump();
}

}  // namespace
}  // namespace dafrel::testing
