/*
 * Provides the open_url command. It checks a link against the https-only rule, then either appends
 * it to the file named by DAFREL_OPEN_URL_LOG or hands it to the platform link opener. Opener
 * failures are turned into a page-facing error.
 */
#include "link_commands.hh"

#include <cstdlib>
#include <optional>
#include <string>

#include "command_areas.hh"
#include "command_error.hh"
#include "platform/files.hh"
#include "platform/platform.hh"
#include "unicode_trim.hh"

namespace dafrel {
namespace {

constexpr std::string_view https_prefix = "https://";

// Set for tests: links are written there, one a line, and nothing is started.
std::optional<std::string> url_log_path() {
    const char* path = std::getenv("DAFREL_OPEN_URL_LOG");
    // An unset or empty variable means links are really opened.
    if (!path || !*path) return std::nullopt;
    return std::string(path);
}

void write_url_log_line(const std::string& log_path, const std::string& url) {
    platform::append_to_file(log_path, url + "\n");
}

}  // namespace

bool is_allowed_link(std::string_view url) {
    if (!url.starts_with(https_prefix)) return false;
    for (unsigned char c : url) {
        // The check works on bytes, so multi-byte characters pass here and are left to the
        // white-space check that follows.
        if (c < 0x20 || c == 0x7F || c == '"') return false;
    }
    // Catches Unicode spaces beyond ASCII, which the byte loop lets through.
    return !contains_unicode_white_space(url);
}

void register_link_commands(Dispatcher& dispatcher) {
    dispatcher.register_body("open_url", [](const CommandArgs& args, CommandContext& context) {
        const std::string& url = args.text("url");
        if (!is_allowed_link(url)) throw CommandError(std::string(link_refused_text));
        if (auto log_path = url_log_path()) {
            write_url_log_line(*log_path, url);
        } else {
            try {
                context.host.links->open(url);
            } catch (const platform::LinkNotOpened& error) {
                throw CommandError(std::string(link_not_opened_text) + " (" + error.what() + ")");
            }
        }
        return Json(nullptr);
    });
}

}  // namespace dafrel
