// Writes the request table of the reader's tests as the fuzzer's seed files, one per case.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "../support/lan_request_cases.hh"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: write_lan_request_seeds <folder>\n";
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    int number = 0;
    for (const auto& request : dafrel::testing::lan_request_cases()) {
        std::ofstream(folder / ("case-" + std::to_string(++number)), std::ios::binary)
            << request.raw;
    }
    return 0;
}
