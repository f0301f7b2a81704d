// The shell's test probe: the program's own start-up and windows, with the pages it is linked
// with (the probe pages, the real pages, or none) and a few switches for the functional tests.
//   --page=PATH        the main window's page, e.g. "index.html?probe=bridge"
//   --kitchen          also open the kitchen window at start
//   --mock-cameras     stand-in cameras for getUserMedia
//   --host-events      send host events to the main page from another thread until it closes
//   --observe-bridge   log every page call of the host and its answer as "[observe] ..." lines
//   --init-script=PATH run that file in the main window before the page's own scripts
//   --kitchen-init-script=PATH  the same in the kitchen window, however it is opened
//   --report-dialogs   write "[probe] gtk-dialog <json>" with the texts each GTK dialog shows
#include <gtk/gtk.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "platform/linux/shell/run_app.hh"

namespace {

// Runs before the page's own scripts and wraps the bridge, so the real pages can be watched
// without changing them.
constexpr std::string_view bridge_observer = R"js(
(() => {
  const handlers = window.webkit && window.webkit.messageHandlers;
  const bridge = handlers && handlers.dafrelHost;
  if (!bridge) { console.log("[observe] no bridge"); return; }
  const post = bridge.postMessage.bind(bridge);
  const watched = {
    postMessage(message) {
      return post(message).then((reply) => {
        console.log("[observe] " + JSON.stringify({ message, reply: JSON.parse(reply) }));
        return reply;
      });
    },
  };
  Object.defineProperty(handlers, "dafrelHost", { value: watched, configurable: true });
  if (window.webkit.messageHandlers.dafrelHost !== watched) console.log("[observe] not wrapped");
})();
)js";

// What a host command on a worker thread does: emit to a window; the page ends the program.
void send_host_events(dafrel::WindowHost& windows) {
    std::thread([&windows] {
        bool kitchen = windows.emit_to("kitchen", "probe:host", nullptr);
        std::cout << "[host] emit_to kitchen " << (kitchen ? "true" : "false") << std::endl;
        for (int sent = 0;; ++sent) {
            windows.emit_to("main", "probe:host",
                            {{"sent", sent}, {"text", "من المضيف \"</script>"}});
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }).detach();
}

// The words a dialog shows on screen: its title, the labels and buttons that are drawn, and the
// titles of the list's visible columns.
void collect_texts(GtkWidget* widget, nlohmann::json& texts) {
    if (!gtk_widget_get_mapped(widget)) return;
    if (GTK_IS_LABEL(widget)) {
        const char* text = gtk_label_get_text(GTK_LABEL(widget));
        if (text && *text) texts.push_back(text);
    }
    if (GTK_IS_TREE_VIEW(widget)) {
        GList* columns = gtk_tree_view_get_columns(GTK_TREE_VIEW(widget));
        for (GList* item = columns; item; item = item->next) {
            auto* column = GTK_TREE_VIEW_COLUMN(item->data);
            const char* title = gtk_tree_view_column_get_title(column);
            if (gtk_tree_view_column_get_visible(column) && title && *title) texts.push_back(title);
        }
        g_list_free(columns);
    }
    if (GTK_IS_CONTAINER(widget)) {
        gtk_container_forall(
            GTK_CONTAINER(widget),
            [](GtkWidget* child, gpointer data) {
                collect_texts(child, *static_cast<nlohmann::json*>(data));
            },
            &texts);
    }
}

// Reports each dialog once, a second after it was first seen on screen, when it has its size.
gboolean report_dialogs(gpointer) {
    static std::set<GtkWidget*> reported;
    static std::map<GtkWidget*, int> seen_ticks;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next) {
        auto* widget = GTK_WIDGET(item->data);
        if (!GTK_IS_DIALOG(widget) || !gtk_widget_get_mapped(widget) || reported.contains(widget))
            continue;
        if (++seen_ticks[widget] < 4) continue;
        reported.insert(widget);
        nlohmann::json texts = nlohmann::json::array();
        collect_texts(widget, texts);
        int width = 0;
        int height = 0;
        gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
        const char* title = gtk_window_get_title(GTK_WINDOW(widget));
        nlohmann::json report{
            {"title", title ? title : ""}, {"size", {width, height}}, {"texts", texts}};
        std::cout << "[probe] gtk-dialog " << report.dump() << std::endl;
    }
    g_list_free(windows);
    return G_SOURCE_CONTINUE;
}

std::string file_text(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    dafrel::AppOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.starts_with("--page=")) {
            options.main_page = arg.substr(7);
        } else if (arg == "--kitchen") {
            options.with_kitchen_window = true;
        } else if (arg == "--mock-cameras") {
            options.mock_cameras = true;
        } else if (arg == "--host-events") {
            options.on_windows_ready = send_host_events;
        } else if (arg == "--observe-bridge") {
            options.main_init_scripts.emplace_back(bridge_observer);
        } else if (arg == "--report-dialogs") {
            g_timeout_add(250, report_dialogs, nullptr);
        } else if (arg.starts_with("--kitchen-init-script=")) {
            options.kitchen_init_scripts.push_back(file_text(std::string(arg.substr(22))));
        } else if (arg.starts_with("--init-script=")) {
            options.main_init_scripts.push_back(file_text(std::string(arg.substr(14))));
        }
    }
    return dafrel::run_app(options);
}
