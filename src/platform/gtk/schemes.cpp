// The two URI schemes: app (the embedded page files) and ombrefile (files
// inside the folders opened by allow_dir).
#include "gtk_shell_impl.h"
#include "../shell/dir_scope.h"
#include "../shell/mime_types.h"

#include <gio/gunixinputstream.h>

#include <cstring>

namespace shell::gtk {

void GtkShell::finish_with(WebKitURISchemeRequest* req, int status, const char* reason, GBytes* body,
                           const std::string& mime, bool cors) {
    GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
    WebKitURISchemeResponse* resp = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
    webkit_uri_scheme_response_set_status(resp, status, reason);
    webkit_uri_scheme_response_set_content_type(resp, mime.c_str());
    SoupMessageHeaders* h = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(h, "Cache-Control", "no-cache");
    if (cors) soup_message_headers_append(h, "Access-Control-Allow-Origin", APP_ORIGIN);
    webkit_uri_scheme_response_set_http_headers(resp, h);   // takes the headers
    webkit_uri_scheme_request_finish_with_response(req, resp);
    g_object_unref(resp);
    g_object_unref(stream);
}

void GtkShell::finish_text(WebKitURISchemeRequest* req, int status, const char* reason, const char* text, bool cors) {
    GBytes* b = g_bytes_new(text, std::strlen(text));
    finish_with(req, status, reason, b, "text/plain", cors);
    g_bytes_unref(b);
}

// Decoded request path, or nothing when it holds an encoded NUL or is not valid.
std::optional<std::string> GtkShell::decoded_path(WebKitURISchemeRequest* req) {
    const char* uri = webkit_uri_scheme_request_get_uri(req);
    GUri* u = g_uri_parse(uri, G_URI_FLAGS_ENCODED, nullptr);
    if (!u) return std::nullopt;
    std::string host = g_uri_get_host(u) ? g_uri_get_host(u) : "";
    std::string raw = g_uri_get_path(u);
    g_uri_unref(u);
    if (host != "localhost") return std::nullopt;
    char* dec = g_uri_unescape_string(raw.c_str(), nullptr);
    if (!dec) return std::nullopt;
    std::string out(dec);
    g_free(dec);
    return out;
}

// app://localhost/<path>: the embedded page files.
void GtkShell::on_app_request(WebKitURISchemeRequest* req, gpointer data) {
    auto* self = static_cast<GtkShell*>(data);
    auto path = decoded_path(req);
    if (!path || path->empty() || (*path)[0] != '/') {
        finish_text(req, 404, "Not Found", "introuvable", false);
        return;
    }
    std::string p = *path == "/" ? "/index.html" : *path;
    if (p.find("/../") != std::string::npos || p.find("/./") != std::string::npos ||
        (p.size() >= 3 && p.compare(p.size() - 3, 3, "/..") == 0)) {
        finish_text(req, 404, "Not Found", "introuvable", false);
        return;
    }
    std::string resource = self->config_->resource_prefix + p;
    GBytes* bytes = g_resources_lookup_data(resource.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (!bytes) {
        finish_text(req, 404, "Not Found", "introuvable", false);
        return;
    }
    finish_with(req, 200, "OK", bytes, mime_type_for(p), false);
    g_bytes_unref(bytes);
}

// ombrefile://localhost/<percent-encoded absolute path>: files inside the
// folders opened by allow_dir, nothing else.
void GtkShell::on_file_request(WebKitURISchemeRequest* req, gpointer data) {
    auto* self = static_cast<GtkShell*>(data);
    auto path = decoded_path(req);
    if (!path) {
        finish_text(req, 404, "Not Found", "introuvable", true);
        return;
    }
    // "/%2Fhome%2F..." decodes to "//home/...": one leading slash is enough.
    std::string p = *path;
    while (p.size() > 1 && p[0] == '/' && p[1] == '/') p.erase(0, 1);
    // Opened first, then judged by what was opened: no swap of a folder for a
    // link between a check and the open can reach outside the scope.
    auto opened = self->scope_.open_inside(p);
    using Status = DirScope::OpenedFile::Status;
    if (opened.status == Status::Refused) {
        finish_text(req, 403, "Forbidden", "accès refusé", true);
        return;
    }
    if (opened.status != Status::Opened) {
        finish_text(req, 404, "Not Found", "introuvable", true);
        return;
    }
    GInputStream* in = g_unix_input_stream_new(opened.fd, /*close_fd=*/TRUE);
    const gint64 size = static_cast<gint64>(opened.size);
    const std::string* inside = &opened.real_path;
    WebKitURISchemeResponse* resp = webkit_uri_scheme_response_new(in, size);
    webkit_uri_scheme_response_set_status(resp, 200, "OK");
    webkit_uri_scheme_response_set_content_type(resp, mime_type_for(*inside).c_str());
    SoupMessageHeaders* h = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(h, "Access-Control-Allow-Origin", APP_ORIGIN);
    webkit_uri_scheme_response_set_http_headers(resp, h);
    webkit_uri_scheme_request_finish_with_response(req, resp);
    g_object_unref(resp);
    g_object_unref(in);
}

}  // namespace shell::gtk
