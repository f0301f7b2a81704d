/*
 * Takes and checks test pictures. save_screen_png grabs the whole root window of the display named
 * by DISPLAY into a PNG and reports its size and a colour count. Picture::load reads a PNG back
 * into packed RGB for pixel tests, and save_base64_png writes a PNG that arrived as text.
 * PrivateDisplay starts an Xvfb of its own and learns its display name from the server's output; a
 * test puts that name into DISPLAY before photographing. artifacts_folder picks and creates the
 * folder the pictures go to.
 */
#include "screen_shot.hh"

#include <gdk/gdk.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/linux/shell/glib_handles.hh"

namespace dafrel::testing {

namespace fs = std::filesystem;
using shell::GErrorPtr;
using shell::GObjectPtr;

namespace {

// Counts distinct colours over every third pixel of every third row, each colour packed into one
// 24-bit number. A 1366x900 screen gives 456 by 300 samples, 136,800 in all. Only the first three
// channels are read, so an alpha channel plays no part.
int sampled_colours(GdkPixbuf* picture) {
    const int width = gdk_pixbuf_get_width(picture);
    const int height = gdk_pixbuf_get_height(picture);
    const int channels = gdk_pixbuf_get_n_channels(picture);
    const int stride = gdk_pixbuf_get_rowstride(picture);
    const guchar* pixels = gdk_pixbuf_read_pixels(picture);
    std::set<unsigned> seen;
    for (int y = 0; y < height; y += 3) {
        for (int x = 0; x < width; x += 3) {
            // Rows are addressed by stride, not by width times channels, because each row may
            // carry padding.
            const guchar* p = pixels + y * stride + x * channels;
            seen.insert((unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | p[2]);
        }
    }
    return static_cast<int>(seen.size());
}

}  // namespace

std::optional<ScreenShot> save_screen_png(const fs::path& path, std::string& error) {
    // A connection of its own for each picture: one kept open to the display of an earlier test,
    // stopped since, would end this process when that server goes away.
    const char* name = std::getenv("DISPLAY");
    // An unset or empty DISPLAY leaves the pointer null, and unique_ptr calls gdk_display_close
    // only on a display that was opened.
    std::unique_ptr<GdkDisplay, void (*)(GdkDisplay*)> display(
        name && *name ? gdk_display_open(name) : nullptr, gdk_display_close);
    if (!display) {
        error = "no X display to photograph";
        return std::nullopt;
    }
    GdkWindow* root = gdk_screen_get_root_window(gdk_display_get_default_screen(display.get()));
    const int width = gdk_window_get_width(root);
    const int height = gdk_window_get_height(root);
    GObjectPtr<GdkPixbuf> picture(gdk_pixbuf_get_from_window(root, 0, 0, width, height));
    if (!picture) {
        error = "the screen could not be read";
        return std::nullopt;
    }
    GError* raw_error = nullptr;
    if (!gdk_pixbuf_save(picture.get(), path.c_str(), "png", &raw_error, nullptr)) {
        // Owning the GError frees it; when no error object came back, a fixed message is used
        // instead.
        GErrorPtr failure(raw_error);
        error = failure ? failure->message : "the picture could not be written";
        return std::nullopt;
    }
    // The colour count comes from the pixbuf in memory, not from reading the written file back.
    return ScreenShot{width, height, sampled_colours(picture.get())};
}

std::optional<Picture> Picture::load(const fs::path& path, std::string& error) {
    GError* raw_error = nullptr;
    GObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_new_from_file(path.c_str(), &raw_error));
    if (!pixbuf) {
        GErrorPtr failure(raw_error);
        error = failure ? failure->message : "the picture could not be read";
        return std::nullopt;
    }
    Picture picture;
    picture.m_width = gdk_pixbuf_get_width(pixbuf.get());
    picture.m_height = gdk_pixbuf_get_height(pixbuf.get());
    const int channels = gdk_pixbuf_get_n_channels(pixbuf.get());
    const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf.get());
    // Pixels are copied three bytes each, dropping any alpha byte and the row padding, so pixel
    // (x, y) starts at (y * width + x) * 3.
    picture.m_rgb.reserve(static_cast<std::size_t>(picture.m_width) * picture.m_height * 3);
    for (int y = 0; y < picture.m_height; ++y) {
        for (int x = 0; x < picture.m_width; ++x) {
            const guchar* p = pixels + y * stride + x * channels;
            picture.m_rgb.insert(picture.m_rgb.end(), p, p + 3);
        }
    }
    return picture;
}

int Picture::lightness(int x, int y) const {
    const unsigned char* p = &m_rgb[(static_cast<std::size_t>(y) * m_width + x) * 3];
    // Integer mean: pure red (255, 0, 0) gives 85. Callers keep x below width() and y below
    // height().
    return (p[0] + p[1] + p[2]) / 3;
}

bool Picture::is_red(int x, int y) const {
    const unsigned char* p = &m_rgb[(static_cast<std::size_t>(y) * m_width + x) * 3];
    // A pixel of (220, 30, 30) counts as red; (220, 80, 30) does not, because its green is 60 or
    // more.
    return p[0] > 200 && p[1] < 60 && p[2] < 60;
}

bool save_base64_png(const std::string& base64, const fs::path& path, std::string& error) {
    gsize length = 0;
    std::unique_ptr<guchar, void (*)(gpointer)> bytes(g_base64_decode(base64.c_str(), &length),
                                                      g_free);
    static const unsigned char signature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // Text that decodes to fewer than eight bytes, including text that decodes to nothing, fails
    // on the length test before any byte is compared with the PNG signature.
    if (length < sizeof signature || !std::equal(signature, signature + 8, bytes.get())) {
        error = "not a PNG";
        return false;
    }
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.get()), static_cast<std::streamsize>(length));
    // A failed open or a failed write both leave the stream failed, so this one check catches
    // either.
    if (!file) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

PrivateDisplay::PrivateDisplay(int width, int height) {
    // -displayfd 1: the server picks a free display and writes its number to its output.
    m_server = std::make_unique<RunningProgram>(
        "/usr/bin/Xvfb",
        std::vector<std::string>{"-displayfd", "1", "-screen", "0",
                                 std::to_string(width) + "x" + std::to_string(height) + "x24",
                                 "-nolisten", "tcp"},
        EnvChanges{});
    // A loaded machine can take tens of seconds to start it.
    auto deadline = std::chrono::steady_clock::now() + 60s;
    // The loop ends on a number, at the deadline, or when the server exits; in the last two cases
    // m_name stays empty, and name() reports that as failure.
    while (std::chrono::steady_clock::now() < deadline && !m_server->has_exited()) {
        // The number comes on a line of its own; complaints about displays in use may come first.
        std::istringstream lines(m_server->output());
        std::string line;
        // getline reaches end of input only on a last line with no newline yet, so a number still
        // being written, such as the 1 of 12, is not taken until its line is complete.
        while (std::getline(lines, line) && !lines.eof()) {
            if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) {
                m_name = ":" + line;
                return;
            }
        }
        std::this_thread::sleep_for(20ms);  // the server gives no other sign of being ready
    }
}

fs::path artifacts_folder(const fs::path& fallback) {
    const char* chosen = std::getenv("DAFREL_ARTIFACTS");
    fs::path folder = chosen && *chosen ? fs::path(chosen) : fallback;
    // An existing folder is accepted; a folder that cannot be made throws.
    fs::create_directories(folder);
    return folder;
}

}  // namespace dafrel::testing
