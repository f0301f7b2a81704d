#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <set>
#include <string>

#include "window_options.hh"
#include "window_placement.hh"

namespace dafrel::shell {

// One top-level window holding one web view, with its own content manager so that a page
// message always carries the label of the window it came from.
class WebWindow {
  public:
    // What a window reports to its owner, on the main thread.
    class Owner {
      public:
        virtual ~Owner() = default;
        virtual void page_message(WebWindow& window, JSCValue* message,
                                  WebKitScriptMessageReply* reply) = 0;
        virtual void close_requested(WebWindow& window) = 0;
        // The window is gone; the owner may delete it during this call.
        virtual void window_destroyed(WebWindow& window) = 0;
    };

    WebWindow(Owner& owner, WebKitWebContext* context, const WindowOptions& options);
    ~WebWindow();
    WebWindow(const WebWindow&) = delete;
    WebWindow& operator=(const WebWindow&) = delete;

    const std::string& label() const { return m_label; }
    GtkWindow* gtk_window() const { return GTK_WINDOW(m_window); }

    void listen(const std::string& event) { m_listened.insert(event); }
    void unlisten(const std::string& event) { m_listened.erase(event); }
    bool listens(const std::string& event) const { return m_listened.contains(event); }

    bool is_fullscreen() const;
    void set_fullscreen(bool fullscreen);
    void set_title(const std::string& title);

    // Shows a window built hidden; brings an existing one back from the task bar and focuses it.
    void show();
    void present();
    void move_to(int x, int y);
    // The monitor the window stands on, as GDK sees it; none before it is realised.
    std::optional<ScreenRect> monitor() const;

    // Runs a host statement in the page; a failure is written to the error output.
    void run_script(const std::string& script);

    void destroy();

  private:
    static gboolean on_page_message(WebKitUserContentManager*, JSCValue* message,
                                    WebKitScriptMessageReply* reply, gpointer self);
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
    static void on_destroy(GtkWidget*, gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                          gpointer self);

    Owner& m_owner;
    std::string m_label;
    GtkWidget* m_window;  // referenced; destroyed by GTK or by destroy()
    WebKitWebView* m_view;
    WebKitUserContentManager* m_content;
    bool m_destroyed = false;
    std::set<std::string> m_listened;  // events the current page listens to
};

}  // namespace dafrel::shell
