#include "screen_shot.hh"

#include <gdk/gdk.h>

#include <cstdlib>
#include <set>

#include "platform/linux/shell/glib_handles.hh"

namespace dafrel::testing {

namespace fs = std::filesystem;
using shell::GErrorPtr;
using shell::GObjectPtr;

namespace {

int sampled_colours(GdkPixbuf* picture) {
    const int width = gdk_pixbuf_get_width(picture);
    const int height = gdk_pixbuf_get_height(picture);
    const int channels = gdk_pixbuf_get_n_channels(picture);
    const int stride = gdk_pixbuf_get_rowstride(picture);
    const guchar* pixels = gdk_pixbuf_read_pixels(picture);
    std::set<unsigned> seen;
    for (int y = 0; y < height; y += 3) {
        for (int x = 0; x < width; x += 3) {
            const guchar* p = pixels + y * stride + x * channels;
            seen.insert((unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | p[2]);
        }
    }
    return static_cast<int>(seen.size());
}

}  // namespace

std::optional<ScreenShot> save_screen_png(const fs::path& path, std::string& error) {
    // GDK keeps its display for the life of the process; opening it once is enough.
    static const bool display_ready = gdk_init_check(nullptr, nullptr);
    if (!display_ready) {
        error = "no X display to photograph";
        return std::nullopt;
    }
    GdkWindow* root = gdk_get_default_root_window();
    const int width = gdk_window_get_width(root);
    const int height = gdk_window_get_height(root);
    GObjectPtr<GdkPixbuf> picture(gdk_pixbuf_get_from_window(root, 0, 0, width, height));
    if (!picture) {
        error = "the screen could not be read";
        return std::nullopt;
    }
    GError* raw_error = nullptr;
    if (!gdk_pixbuf_save(picture.get(), path.c_str(), "png", &raw_error, nullptr)) {
        GErrorPtr failure(raw_error);
        error = failure ? failure->message : "the picture could not be written";
        return std::nullopt;
    }
    return ScreenShot{width, height, sampled_colours(picture.get())};
}

PrivateDisplay::PrivateDisplay() {
    // -displayfd 1: the server picks a free display and writes its number to its output.
    m_server = std::make_unique<RunningProgram>(
        "/usr/bin/Xvfb",
        std::vector<std::string>{"-displayfd", "1", "-screen", "0", "1366x900x24", "-nolisten",
                                 "tcp"},
        EnvChanges{});
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline && !m_server->has_exited()) {
        std::string output = m_server->output();
        std::size_t end = output.find('\n');
        std::size_t start = output.find_first_of("0123456789");
        if (end != std::string::npos && start < end) {
            m_name = ":" + output.substr(start, end - start);
            return;
        }
        std::this_thread::sleep_for(20ms);  // the server gives no other sign of being ready
    }
}

fs::path artifacts_folder(const fs::path& fallback) {
    const char* chosen = std::getenv("DAFREL_ARTIFACTS");
    fs::path folder = chosen && *chosen ? fs::path(chosen) : fallback;
    fs::create_directories(folder);
    return folder;
}

}  // namespace dafrel::testing
