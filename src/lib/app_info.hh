#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "command_args.hh"

namespace dafrel {

// Where app_info reads its inputs; the running process's in production, fixed ones in tests.
struct AppInfoSources {
    // The raw value of an environment variable, nullopt when absent.
    std::function<std::optional<std::string>(const char* name)> environment;
    std::function<std::optional<std::string>()> executable_path;
};

AppInfoSources process_app_info_sources();

// The AppInfo answer; creates the data folder (0700). Throws CommandError when the folder can
// be neither determined nor created.
Json build_app_info(const AppInfoSources& sources);

// "+"? digits, at most 65535; anything else is no port.
std::optional<std::uint16_t> parse_selftest_port(std::string_view text);

// "shop" or "restaurant" after trimming white space and lower-casing; else nothing.
std::optional<std::string> parse_install_kind(std::string_view text);

}  // namespace dafrel
