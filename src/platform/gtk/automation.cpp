// WebDriver automation (--automation): the session's browsing contexts are
// the program's own windows.
#include "gtk_shell_impl.h"

namespace shell::gtk {

void GtkShell::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    auto* self = static_cast<GtkShell*>(data);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "ombrelune");
    unsigned major = 0, minor = 0, micro = 0;
    if (self->config_) std::sscanf(self->config_->identity.version.c_str(), "%u.%u.%u", &major, &minor, &micro);
    webkit_application_info_set_version(info, static_cast<guint64>(major), static_cast<guint64>(minor),
                                        static_cast<guint64>(micro));
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(&GtkShell::on_automation_create_view), self);
}

// The session's first browsing context is the main window the program
// opened itself; further ones are blank windows of their own.
WebKitWebView* GtkShell::on_automation_create_view(WebKitAutomationSession*, gpointer data) {
    auto* self = static_cast<GtkShell*>(data);
    if (!self->automation_main_given_) {
        self->automation_main_given_ = true;
        // The session may start before the loop has opened the configured
        // windows: the first one is then opened now (the loop skips it).
        if (self->window_labels().empty() && self->config_ && !self->config_->windows.empty()) {
            if (auto err = self->create_window(self->config_->windows.front()))
                std::fprintf(stderr, "%s\n", err->c_str());
        }
        auto labels = self->window_labels();
        if (!labels.empty())
            if (Win* w = self->find(labels.front())) return w->view;
    }
    WindowConfig cfg;
    cfg.label = "automation-" + std::to_string(self->automation_windows_++);
    cfg.title = self->config_ ? self->config_->identity.product_name : "Ombrelune";
    cfg.url = "about:blank";
    if (self->create_window(cfg)) return nullptr;
    Win* w = self->find(cfg.label);
    return w ? w->view : nullptr;
}

}  // namespace shell::gtk
