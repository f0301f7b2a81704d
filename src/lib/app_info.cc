/*
 * Builds the app_info command's answer from environment variables and the executable's folder. It
 * reads them through AppInfoSources, so tests can supply fixed values. build_app_info first
 * resolves and creates the data folder. It then reads the optional self-test port and UI flag, the
 * save folder and the install kind (the environment first, then install-kind.txt beside the
 * executable), and adds the version and the local time zone. A variable that is absent or not
 * valid UTF-8 counts as unset, and relative folders are made absolute.
 */
#include "app_info.hh"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app_config.hh"
#include "command_areas.hh"
#include "command_error.hh"
#include "local_zone.hh"
#include "platform/files.hh"
#include "platform/platform.hh"
#include "unicode_trim.hh"
#include "utf8_text.hh"

namespace dafrel {
namespace {

constexpr std::string_view install_kind_file = "install-kind.txt";
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// A variable counts only when present and valid UTF-8.
std::optional<std::string> environment_text(const AppInfoSources& sources, const char* name) {
    std::optional<std::string> value = sources.environment(name);
    if (!value || !is_valid_utf8(*value)) return std::nullopt;
    return value;
}

std::optional<std::string> non_empty_environment_text(const AppInfoSources& sources,
                                                      const char* name) {
    std::optional<std::string> value = environment_text(sources, name);
    // An empty value counts as unset for folders and the install kind. environment_text alone
    // would keep "".
    if (!value || value->empty()) return std::nullopt;
    return value;
}

// Relative folders are taken against the current folder, so later moves do not change them.
std::string absolute_folder(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // Failure becomes a CommandError carrying the system's message.
    if (error) throw CommandError(platform::OsError(error.value()).what());
    return absolute.string();
}

std::string data_folder(const AppInfoSources& sources) {
    // DAFREL_USER_DATA takes the place of the platform's application data folder.
    if (auto folder = non_empty_environment_text(sources, "DAFREL_USER_DATA")) {
        return absolute_folder(*folder);
    }
    std::optional<std::string> known = platform::known_app_data_folder(std::string(config::app_id));
    // With no override and no known folder, the whole command fails.
    if (!known) throw CommandError("تعذّر تحديد مجلد بيانات التطبيق");
    return *known;
}

std::optional<std::string> install_kind_from_file(const AppInfoSources& sources) {
    std::optional<std::string> executable = sources.executable_path();
    // Without an executable path there is no folder to look in.
    if (!executable) return std::nullopt;
    std::filesystem::path file =
        std::filesystem::path(*executable).parent_path() / std::string(install_kind_file);
    std::optional<std::string> contents;
    try {
        contents = platform::read_file(file.string());
    } catch (const platform::OsError&) {
        return std::nullopt;  // unreadable counts as not chosen
    }
    // An absent result counts as no choice, like an unreadable file.
    if (!contents) return std::nullopt;
    std::string_view text = *contents;
    // A leading UTF-8 byte order mark is dropped, so a file saved with one still parses.
    if (text.starts_with(byte_order_mark)) text.remove_prefix(byte_order_mark.size());
    if (!is_valid_utf8(text)) return std::nullopt;
    return std::string(text);
}

// The zone's changes are read once: the process, like SQLite's 'localtime' in it, keeps the zone
// it started with.
Json system_local_zone() {
    // Static, so the table of offsets is built on the first call only. now_ms and now_local are
    // taken afresh on every call.
    static const Json offsets = local_zone_table(0, platform::local_offset_seconds)["offsets"];
    std::int64_t now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    return {
        {"now_ms", now_ms},
        {"now_local", local_wall_text(now_ms, platform::local_offset_seconds)},
        {"offsets", offsets},
    };
}

}  // namespace

AppInfoSources process_app_info_sources() {
    return {
        [](const char* name) -> std::optional<std::string> {
            // getenv gives null for an unset variable.
            const char* value = std::getenv(name);
            if (!value) return std::nullopt;
            return std::string(value);
        },
        [] { return platform::executable_path(); },
    };
}

std::optional<std::uint16_t> parse_selftest_port(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        // Checked after each digit, so the value is at most 65535 before the next multiply and
        // never overflows 32 bits. "65536" gives nullopt and "+080" gives 80.
        if (value > 65535) return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

std::optional<std::string> parse_install_kind(std::string_view text) {
    // Trimmed, then lower-cased: " Shop\n" becomes "shop".
    std::string kind(trim_unicode_white_space(text));
    // Only ASCII letters can lower-case into the two accepted words.
    for (char& c : kind) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (kind == "shop" || kind == "restaurant") return kind;
    return std::nullopt;
}

Json build_app_info(const AppInfoSources& sources) {
    std::string data_dir = data_folder(sources);
    // The folder holds the database and the device's secrets: owner only.
    platform::make_folders(data_dir, 0700);
    platform::restrict_to_owner(data_dir);

    Json selftest_port = nullptr;
    if (auto text = environment_text(sources, "DAFREL_SELFTEST")) {
        // An unparsable port leaves null; the command does not fail.
        if (auto port = parse_selftest_port(*text)) selftest_port = *port;
    }
    // Only exactly "1" turns the UI self-test on. An unset variable compares unequal.
    bool selftest_ui = environment_text(sources, "DAFREL_SELFTEST_UI") == "1";

    Json save_dir = nullptr;
    if (auto folder = non_empty_environment_text(sources, "DAFREL_SAVE_DIR")) {
        save_dir = absolute_folder(*folder);
    }

    std::optional<std::string> kind_text =
        non_empty_environment_text(sources, "DAFREL_INSTALL_KIND");
    // The file is read only when the variable is absent or empty. With DAFREL_INSTALL_KIND="cafe",
    // install_kind is null even if the file says "shop".
    if (!kind_text) kind_text = install_kind_from_file(sources);
    Json install_kind = nullptr;
    if (kind_text) {
        if (auto kind = parse_install_kind(*kind_text)) install_kind = *kind;
    }

    return {
        {"data_dir", data_dir},
        {"version", std::string(config::version)},
        {"selftest_port", selftest_port},
        {"selftest_ui", selftest_ui},
        {"android", false},
        {"save_dir", save_dir},
        {"install_kind", install_kind},
        {"local_zone", system_local_zone()},
    };
}

void register_app_info_commands(Dispatcher& dispatcher) {
    dispatcher.register_body("app_info", [](const CommandArgs&, CommandContext&) {
        // The sources are rebuilt on every call, so the environment is read afresh each time.
        return build_app_info(process_app_info_sources());
    });
}

}  // namespace dafrel
