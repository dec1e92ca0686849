// The page bridge: messages from the page shims, answered once on the main
// thread, events to the pages, and the navigation policy that keeps pages on
// the app scheme.
#include "gtk_shell_impl.h"
#include "../shell/page_message.h"

#include "../shell/page_json.h"

#include <atomic>
#include <cstring>

namespace shell::gtk {

namespace {

// One page call. Keeps the WebKit reply (and the script context that made the
// message) until the answer is delivered on the main thread. Dropping the last
// reference without an answer answers with a failure, so no page promise can
// hang forever.
class GtkResponder : public Responder {
public:
    GtkResponder(WebKitScriptMessageReply* reply, JSCContext* ctx)
        : reply_(webkit_script_message_reply_ref(reply)), ctx_(JSC_CONTEXT(g_object_ref(ctx))) {}
    ~GtkResponder() override {
        if (!answered_.exchange(true)) deliver(CommandResult::failure("la commande n'a pas répondu"));
    }
    void respond(CommandResult result) override {
        if (answered_.exchange(true)) return;
        deliver(std::move(result));
    }

private:
    struct Delivery {
        WebKitScriptMessageReply* reply;
        JSCContext* ctx;
        CommandResult result;
    };

    void deliver(CommandResult result) {
        auto* d = new Delivery{reply_, ctx_, std::move(result)};
        reply_ = nullptr;
        ctx_ = nullptr;
        invoke_on_main(&GtkResponder::on_main, d);
    }

    static gboolean on_main(gpointer data) {
        auto* d = static_cast<Delivery*>(data);
        if (d->result.ok) {
            std::string text = to_compact_json(d->result.value);
            JSCValue* v = jsc_value_new_string(d->ctx, text.c_str());
            webkit_script_message_reply_return_value(d->reply, v);
            g_object_unref(v);
        } else {
            webkit_script_message_reply_return_error_message(d->reply, d->result.error.c_str());
        }
        webkit_script_message_reply_unref(d->reply);
        g_object_unref(d->ctx);
        delete d;
        return G_SOURCE_REMOVE;
    }

    std::atomic<bool> answered_{false};
    WebKitScriptMessageReply* reply_;
    JSCContext* ctx_;
};

}  // namespace

gboolean GtkShell::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                              gpointer data) {
    auto* w = static_cast<Win*>(data);
    GtkShell* self = w->shell;
    PageMessage msg;
    msg.window = w->label;
    msg.responder = std::make_shared<GtkResponder>(reply, jsc_value_get_context(value));
    // Only the top frame of a page of the app scheme may talk to the host:
    // the page's address says the scheme, and the secret that only the top
    // frame's shim holds says the frame (every frame sees the handler).
    // The shim sends the secret, a line break, then JSON text (objects
    // converted by the engine lose their key order).
    if (is_app_uri(webkit_web_view_get_uri(w->view)) && jsc_value_is_string(value)) {
        char* text = jsc_value_to_string(value);
        std::string_view t(text);
        const std::string& token = w->frame_token;
        if (!token.empty() && t.size() > token.size() && t.compare(0, token.size(), token) == 0 && t[token.size()] == '\n') {
            msg.from_app_page = true;
            // Copied once, with the room the message parser reads past the end.
            const std::string_view body = t.substr(token.size() + 1);
            std::string& copy = msg.text.emplace();
            copy.reserve(body.size() + PAGE_MESSAGE_PADDING);
            copy.assign(body);
        }
        g_free(text);
    }
    const PageRoutes routes{self->command_handler_, [self](const std::string& what) { self->trace_.mark(what); }};
    route_page_message(*self, *self->config_, routes, std::move(msg));
    return TRUE;
}

void GtkShell::emit(const std::string& event, const json& payload) {
    std::string text = to_compact_json(payload);
    auto deliver = [this, event, text = std::move(text)] {
        for (const auto& label : window_labels())
            if (Win* w = find(label)) send_event(w, event, text);
    };
    if (on_main()) deliver(); else run_on_main(std::move(deliver));
}

void GtkShell::emit_to(const std::string& label, const std::string& event, const json& payload) {
    std::string text = to_compact_json(payload);
    auto deliver = [this, label, event, text = std::move(text)] {
        if (Win* w = find(label)) send_event(w, event, text);
    };
    if (on_main()) deliver(); else run_on_main(std::move(deliver));
}

// Runs `body` in one page of the app scheme with `args` (a{sv}, or none) as
// its named arguments; the answer is not waited for, and a page still loading
// misses the call, as any listener added later would.
void GtkShell::call_in_page(Win* w, const char* body, GVariant* args) {
    if (!is_app_uri(webkit_web_view_get_uri(w->view))) {
        if (args) g_variant_unref(g_variant_ref_sink(args));
        return;
    }
    webkit_web_view_call_async_javascript_function(
        w->view, body, -1, args, nullptr, nullptr, nullptr,
        +[](GObject* src, GAsyncResult* res, gpointer) {
            GError* err = nullptr;
            JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(src), res, &err);
            if (v) g_object_unref(v);
            g_clear_error(&err);
        },
        nullptr);
}

// Hands an event to the shim's dispatcher of one page; the payload travels
// as an argument (JSON text), never pasted into the script.
void GtkShell::send_event(Win* w, const std::string& event, const std::string& payload_text) {
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&b, "{sv}", "event", g_variant_new_string(event.c_str()));
    g_variant_builder_add(&b, "{sv}", "payload", g_variant_new_string(payload_text.c_str()));
    call_in_page(w, "const s = window.shell; if (s && typeof s.__dispatch === 'function') s.__dispatch(event, payload);",
                 g_variant_builder_end(&b));
}

gboolean GtkShell::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                    gpointer data) {
    auto* w = static_cast<Win*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        // Nothing is downloaded: what the engine cannot show is refused.
        if (!webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        return FALSE;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const bool user_link = webkit_navigation_action_is_user_gesture(action) &&
                           webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        if (user_link) w->shell->open_externally_if_allowed(uri);
        return TRUE;
    }
    if (is_app_uri(uri) || (uri && (std::strcmp(uri, "about:blank") == 0 || std::strcmp(uri, "about:srcdoc") == 0))) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    // Leaving the app scheme is refused; a link the user clicked goes to
    // the system's opener when its scheme is one the pages may open.
    webkit_policy_decision_ignore(decision);
    if (user_link) w->shell->open_externally_if_allowed(uri);
    return TRUE;
}

void GtkShell::open_externally_if_allowed(const char* uri) {
    if (!uri || !config_) return;
    std::string u(uri);
    for (const auto& p : config_->open_url_schemes) {
        if (u.size() > p.size() && u.compare(0, p.size(), p) == 0) {
            if (auto err = open_url(u)) std::fprintf(stderr, "ouverture de %s impossible : %s\n", uri, err->c_str());
            return;
        }
    }
}

}  // namespace shell::gtk
