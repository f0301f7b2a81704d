// The backend self test in the real program: a fresh data folder, a loopback socket standing in
// for the network receipt printer, and a CUPS scheduler of the test's own for the printer list
// and the drawer kick to a printer that does not exist.
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>

#include "../support/loopback_listener.hh"
#include "../support/private_cupsd.hh"
#include "program_run.hh"
#include "screen_shot.hh"

namespace dafrel::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

// The labels in order; the two that end in a printer's own words are matched by their start.
const std::vector<std::string> all_steps = {
    "no data before sign-in",
    "owner setup",
    "product added",
    "sale saved",
    "double submit is one invoice",
    "stock deducted once",
    "void needs a reason",
    "verified backup written",
    "second sale",
    "restore from backup",
    "restore signs out",
    "sign in after restore",
    "state equals snapshot",
    "printer configured",
    "receipt rendered at 80mm",
    "printed to network printer ",
    "lists CUPS printers",
    "drawer configured on a CUPS printer",
    "drawer command goes to CUPS as RAW (تعذّر فتح الطابعة",
    "printer back to network",
    "order held",
    "held order resumed once",
    "exchange rate set",
    "dollar product added",
    "new exchange rate re-prices dollar items (72,750 → 73,000)",
    "invoice edited into INV-1-2, difference 35,000",
    "edit moved stock by the difference only",
    "original kept on record as amended",
    "cashier sign in",
    "cashier cannot void",
};

bool is_prefix_label(std::size_t index) { return index == 15 || index == 18; }

json read_json(const fs::path& path) {
    std::ifstream file(path);
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return json::parse(text, nullptr, false);
}

bool contains(const Bytes& bytes, const Bytes& part) {
    return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

struct GFreeDeleter {
    void operator()(guchar* data) const { g_free(data); }
};

Bytes decode_base64(const std::string& text) {
    gsize length = 0;
    std::unique_ptr<guchar, GFreeDeleter> data(g_base64_decode(text.c_str(), &length));
    return Bytes(data.get(), data.get() + length);
}

void run_lpadmin(std::vector<std::string> arguments) {
    auto program = find_program("lpadmin");
    ASSERT_TRUE(program) << "lpadmin is not installed (Debian package cups-client)";
    arguments.insert(arguments.begin(), *program);
    ASSERT_EQ(run_program(arguments), 0);
}

TEST(BackendSelfTest, PassesEveryStepOnAFreshInstallationAndPrintsTheReceipt) {
    // With a scheduler of its own the printer list has a real entry and the drawer kick reaches a
    // scheduler that answers "no such printer"; without cupsd it reaches no scheduler at all.
    std::unique_ptr<PrivateCupsd> cupsd;
    TempFolders folders;
    ScopedEnvironment no_scheduler;
    if (auto program = find_program("cupsd")) {
        cupsd = std::make_unique<PrivateCupsd>(*program);
        run_lpadmin({"-p", "kitchen-printer", "-E", "-v", "socket://127.0.0.1:9"});
    } else {
        no_scheduler.set("CUPS_SERVER", (folders.root() / "no-cupsd.sock").string());
    }

    std::promise<Bytes> received;
    LoopbackListener printer;
    printer.serve([&](std::stop_token, int listen_fd) {
        FileDescriptor connection = accept_one(listen_fd);
        received.set_value(connection.get() >= 0 ? read_to_end(connection.get()) : Bytes{});
    });

    EnvChanges env = folders.environment();
    env["DAFREL_SELFTEST"] = std::to_string(printer.port());
    env["DAFREL_SELFTEST_UI"] = std::nullopt;
    RunningProgram program(DAFREL_EXE, {}, env);
    auto code = program.wait_exit(100s);
    ASSERT_TRUE(code.has_value()) << "the self test did not end the program\n" << program.output();
    EXPECT_EQ(*code, 0) << program.output();

    json result = read_json(folders.root() / "data" / "selftest.json");
    ASSERT_TRUE(result.is_object()) << "no result file\n" << program.output();
    EXPECT_EQ(result["ok"], true) << result.value("error", "") << "\n" << program.output();
    ASSERT_TRUE(result["steps"].is_array()) << result.dump();
    ASSERT_EQ(result["steps"].size(), all_steps.size()) << result["steps"].dump(1);
    for (std::size_t i = 0; i < all_steps.size(); ++i) {
        std::string step = result["steps"][i].get<std::string>();
        if (is_prefix_label(i)) {
            EXPECT_TRUE(step.starts_with(all_steps[i])) << step;
        } else {
            EXPECT_EQ(step, all_steps[i]);
        }
    }

    // One receipt job: reset, at least one raster band, and the cut at its very end.
    auto job = received.get_future();
    ASSERT_EQ(job.wait_for(10s), std::future_status::ready) << "the printer got no connection";
    Bytes bytes = job.get();
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 2), (Bytes{0x1B, 0x40}));
    EXPECT_TRUE(contains(bytes, {0x1D, 0x76, 0x30, 0x00}));
    EXPECT_EQ(Bytes(bytes.end() - 4, bytes.end()), (Bytes{0x1D, 0x56, 0x42, 0x00}));

    // The receipt as drawn, kept for a person to look at.
    ASSERT_TRUE(result["preview_png"].is_string()) << "no receipt preview in the result";
    Bytes png = decode_base64(result["preview_png"].get<std::string>());
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(Bytes(png.begin(), png.begin() + 8),
              (Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}));
    const fs::path picture = artifacts_folder(folders.root() / "pictures") / "receipt-preview.png";
    std::ofstream(picture, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    EXPECT_EQ(fs::file_size(picture), png.size());
}

}  // namespace
}  // namespace dafrel::testing
