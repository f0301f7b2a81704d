// The shell's test probe: the program's own start-up and windows, with the pages it is linked
// with (the probe pages, the real pages, or none) and a few switches for the functional tests.
//   --page=PATH        the main window's page, e.g. "index.html?probe=bridge"
//   --kitchen          also open the kitchen window at start
//   --mock-cameras     stand-in cameras for getUserMedia
//   --host-events      send host events to the main page from another thread until it closes
//   --observe-bridge   log every page call of the host and its answer as "[observe] ..." lines
//   --init-script=PATH run that file in the main window before the page's own scripts
//   --kitchen-init-script=PATH  the same in the kitchen window, however it is opened
#include <chrono>
#include <fstream>
#include <iostream>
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
        } else if (arg.starts_with("--kitchen-init-script=")) {
            options.kitchen_init_scripts.push_back(file_text(std::string(arg.substr(22))));
        } else if (arg.starts_with("--init-script=")) {
            options.main_init_scripts.push_back(file_text(std::string(arg.substr(14))));
        }
    }
    return dafrel::run_app(options);
}
