// The camera's decoder in the real engine: images of each of the ten formats drawn by Debian's
// zint, and the receipt's own Code 128 symbols, read with the sales screen's reader and hints.
#include <gtest/gtest.h>

#include "program_run.hh"

namespace dafrel::testing {
namespace {

using nlohmann::json;

TEST(BarcodeEngine, ReadsEveryCameraFormatDrawnByAnotherEncoderAndTheReceiptSymbols) {
    TempFolders folders;
    RunningProgram probe(SHELL_PROBE_EXE, {"--page=index.html?probe=decode"},
                         folders.environment());
    auto report = probe.wait_for_report("decode", 60s);
    ASSERT_TRUE(report.has_value()) << probe.output();
    const json& images = (*report)["images"];
    if (images["ean13"].contains("error") &&
        images["ean13"]["error"].get<std::string>().find("404") != std::string::npos) {
        GTEST_SKIP() << "zint was not there when the probe pages were built (scripts/setup.sh)";
    }

    const std::vector<std::tuple<std::string, std::string, std::string>> cases{
        {"ean13", "EAN_13", "5901234123457"},
        {"ean8", "EAN_8", "96385074"},
        {"upca", "UPC_A", "725272730706"},
        {"upce", "UPC_E", "01234565"},
        {"code128", "CODE_128", "Dafrel-128"},
        {"code39", "CODE_39", "DAFREL39"},
        {"code93", "CODE_93", "DAFREL93"},
        {"codabar", "CODABAR", "A40156B"},
        {"itf", "ITF", "12345678"},
        {"qr", "QR_CODE", "Dafrel QR 1234"},
    };
    for (const auto& [image, format, text] : cases) {
        EXPECT_EQ(images[image], (json{{"text", text}, {"format", format}})) << image;
    }
    for (const json& receipt : (*report)["receipts"]) {
        EXPECT_EQ(receipt["format"], "CODE_128") << receipt.dump();
        EXPECT_EQ(receipt["text"], receipt["code"]) << receipt.dump();
    }
}

}  // namespace
}  // namespace dafrel::testing
