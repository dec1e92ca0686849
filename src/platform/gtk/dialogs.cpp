// Message boxes and file choosers. Every box and file chooser on screen is
// kept in a registry with an id, so that the control channel can list them and
// answer them the way the user would (dialogs.list, dialogs.answer). File
// choosers are the native (portal) variant, except while the control channel
// is on: then they are GTK's own dialog, which the channel can answer.
#include "gtk_shell_impl.h"

#include <cctype>

namespace shell::gtk {

// The boxes' buttons carry our own French labels: GTK's stock ones follow
// the system's locale, and would read "Cancel" beside our French prompts.
void GtkShell::message(const std::string& window, const std::string& title, const std::string& text) {
    // The box is created without stock buttons, so the OK label added below is ours; its
    // underscore marks the mnemonic letter.
    GtkWidget* dlg = message_box(window, title, text, GTK_MESSAGE_INFO, GTK_BUTTONS_NONE);
    gtk_dialog_add_buttons(GTK_DIALOG(dlg), "_OK", GTK_RESPONSE_OK, nullptr);
    // Closing the window also emits a response, so OK, Escape and the close button all end in the
    // same destroy, which takes the box out of the registry.
    g_signal_connect(dlg, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    // The title is read back from the window because message_box puts a default there when the
    // given one is empty; the registry then lists what is really shown.
    register_box(dlg, Box{"message", window, gtk_window_get_title(GTK_WINDOW(dlg)), text, json{{"buttons", "ok"}}});
    gtk_widget_show(dlg);
}

// Returns at once; done runs later on the main loop, with true for OK and false for anything else.
// The function lives on the heap, owned by the dialog object, and an empty function there means
// that the answer has been given.
void GtkShell::confirm(const std::string& window, const std::string& title, const std::string& text,
                       std::function<void(bool ok)> done) {
    GtkWidget* dlg = message_box(window, title, text, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE);
    gtk_dialog_add_buttons(GTK_DIALOG(dlg), "_Annuler", GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_OK, nullptr);
    // The answer is given once: at the response, or as Cancel when the box
    // goes away without one (its parent window destroyed).
    auto* pending = new std::function<void(bool)>(std::move(done));
    // This runs when the dialog object is finalized. After a normal response the function is
    // already empty and is just deleted; if it is still set, nobody answered, and the caller gets
    // false.
    g_object_set_data_full(G_OBJECT(dlg), "ombrelune-done", pending, +[](gpointer p) {
        auto* f = static_cast<std::function<void(bool)>*>(p);
        if (*f) (*f)(false);
        delete f;
    });
    g_signal_connect(dlg, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer) {
                         auto* f = static_cast<std::function<void(bool)>*>(g_object_get_data(G_OBJECT(d), "ombrelune-done"));
                         if (f && *f) {
                             // The function is taken out and its slot emptied before the call, so
                             // that neither a second response nor the cleanup at finalization can
                             // answer again. A moved-from std::function has no guaranteed state,
                             // hence the explicit null.
                             auto cb = std::move(*f);
                             *f = nullptr;
                             cb(response == GTK_RESPONSE_OK);
                         }
                         // Destroyed after the callback: the box is therefore still in the
                         // registry while the callback runs.
                         gtk_widget_destroy(GTK_WIDGET(d));
                     }), nullptr);
    register_box(dlg, Box{"confirm", window, gtk_window_get_title(GTK_WINDOW(dlg)), text, json{{"buttons", "okcancel"}}});
    gtk_widget_show(dlg);
}

// Answers with the field's text on OK and nullopt on cancel. An empty field accepted with OK gives
// an empty string, which callers must keep apart from nullopt.
void GtkShell::prompt(const std::string& window, const std::string& title, const std::string& text,
                      const std::string& initial, std::function<void(std::optional<std::string>)> done) {
    GtkWidget* dlg = message_box(window, title, text, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE);
    gtk_dialog_add_buttons(GTK_DIALOG(dlg), "_Annuler", GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_OK, nullptr);
    // Enter in the field works through two settings together: the entry activates the window's
    // default widget, and this call makes OK that widget.
    gtk_dialog_set_default_response(GTK_DIALOG(dlg), GTK_RESPONSE_OK);
    GtkWidget* entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(entry), initial.c_str());
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_widget_set_margin_start(entry, 12);
    gtk_widget_set_margin_end(entry, 12);
    gtk_box_pack_end(GTK_BOX(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dlg))), entry, FALSE, FALSE, 0);
    // Showing the dialog later does not show children added by hand, so the entry needs its own
    // call.
    gtk_widget_show(entry);
    // A borrowed pointer, with no destroy function, since the dialog's container owns the entry.
    // The response handler below reads the field through this key, and answer_box uses it to type
    // a text before sending OK.
    g_object_set_data(G_OBJECT(dlg), "ombrelune-entry", entry);
    // As with confirm: one answer, at the response or as Cancel when the box goes away without one.
    using Done = std::function<void(std::optional<std::string>)>;
    auto* pending = new Done(std::move(done));
    g_object_set_data_full(G_OBJECT(dlg), "ombrelune-done", pending, +[](gpointer p) {
        auto* f = static_cast<Done*>(p);
        if (*f) (*f)(std::nullopt);
        delete f;
    });
    g_signal_connect(dlg, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer) {
                         auto* f = static_cast<Done*>(g_object_get_data(G_OBJECT(d), "ombrelune-done"));
                         if (f && *f) {
                             auto cb = std::move(*f);
                             *f = nullptr;
                             // The field is read before the dialog is destroyed, as the entry goes
                             // with it.
                             auto* e = GTK_ENTRY(g_object_get_data(G_OBJECT(d), "ombrelune-entry"));
                             if (response == GTK_RESPONSE_OK) cb(std::string(gtk_entry_get_text(e)));
                             else cb(std::nullopt);
                         }
                         gtk_widget_destroy(GTK_WIDGET(d));
                     }), nullptr);
    // The initial text is listed as "default"; it does not follow what is typed afterwards.
    register_box(dlg, Box{"prompt", window, gtk_window_get_title(GTK_WINDOW(dlg)), text, json{{"buttons", "okcancel"}, {"default", initial}}});
    gtk_widget_show(dlg);
    // The default text is preselected, so that typing replaces it.
    gtk_widget_grab_focus(entry);
    gtk_editable_select_region(GTK_EDITABLE(entry), 0, -1);
}

// The engine's prompt becomes the shell's box (titled with the program's name,
// French buttons, the default text preselected, listed on the control
// channel); the page waits for the answer. Other script dialogs (alert and
// confirm, which the page script replaces, and the leave-page question) are
// answered at once without a box, as the page script would.
gboolean GtkShell::on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
    auto* w = static_cast<Win*>(data);
    if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_PROMPT) {
        // Confirming the leave-page question lets the page go without asking the user.
        if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
            webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
        return TRUE;
    }
    // The box is answered after this handler has returned, so the script dialog needs a reference
    // of its own. The callback releases it, and since prompt calls back exactly once, the two stay
    // balanced.
    webkit_script_dialog_ref(dialog);
    // The empty title makes message_box fall back to the program's name.
    w->shell->prompt(w->label, "", webkit_script_dialog_get_message(dialog),
                     webkit_script_dialog_prompt_get_default_text(dialog), [dialog](std::optional<std::string> answer) {
                         // A cancelled prompt answers null to the page.
                         if (answer) webkit_script_dialog_prompt_set_text(dialog, answer->c_str());
                         // Closing is what lets the waiting page script go on, so any text must be
                         // set before it, and the reference dropped after it.
                         webkit_script_dialog_close(dialog);
                         webkit_script_dialog_unref(dialog);
                     });
    // TRUE tells WebKit that the dialog is handled, so it shows none of its own.
    return TRUE;
}

void GtkShell::open_dialog(const std::string& window, const OpenDialogOptions& opts,
                           std::function<void(std::optional<std::vector<std::string>>)> done) {
    GtkFileChooserAction action = opts.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
    std::string title = opts.title.empty() ? (opts.directory ? "Choisir un dossier" : "Ouvrir") : opts.title;
    json options = json::object();
    options["directory"] = opts.directory;
    options["multiple"] = opts.multiple;
    options["defaultPath"] = opts.default_path;
    options["filters"] = filters_json(opts.filters);
    Box box{"open", window, title, "", std::move(options)};
    box.directory = opts.directory;
    box.multiple = opts.multiple;
    run_chooser(window, title, action, "_Ouvrir", std::move(box), std::move(done), [opts](GtkFileChooser* ch) {
        gtk_file_chooser_set_select_multiple(ch, opts.multiple);
        add_filters(ch, opts.filters);
        if (!opts.default_path.empty()) {
            // A default folder is opened and an existing file is preselected; a path that does not
            // exist is ignored, leaving the chooser where it would start anyway.
            if (g_file_test(opts.default_path.c_str(), G_FILE_TEST_IS_DIR)) gtk_file_chooser_set_current_folder(ch, opts.default_path.c_str());
            else if (g_file_test(opts.default_path.c_str(), G_FILE_TEST_EXISTS)) gtk_file_chooser_set_filename(ch, opts.default_path.c_str());
        }
    });
}

// Works like open_dialog, but the default path may name a file that does not exist yet, so it is
// split into a folder and a suggested name.
void GtkShell::save_dialog(const std::string& window, const SaveDialogOptions& opts,
                           std::function<void(std::optional<std::string>)> done) {
    std::string title = opts.title.empty() ? "Enregistrer" : opts.title;
    json options = json::object();
    options["defaultPath"] = opts.default_path;
    options["filters"] = filters_json(opts.filters);
    Box box{"save", window, title, "", std::move(options)};
    // run_chooser always answers with a list; this adapter passes on its first path, and turns a
    // cancelled or empty answer into nullopt.
    auto one = [done = std::move(done)](std::optional<std::vector<std::string>> paths) {
        if (paths && !paths->empty()) done(paths->front());
        else done(std::nullopt);
    };
    run_chooser(window, title, GTK_FILE_CHOOSER_ACTION_SAVE, "_Enregistrer", std::move(box), std::move(one),
                [opts](GtkFileChooser* ch) {
                    gtk_file_chooser_set_do_overwrite_confirmation(ch, TRUE);
                    add_filters(ch, opts.filters);
                    if (opts.default_path.empty()) return;
                    const std::string& p = opts.default_path;
                    auto slash = p.rfind('/');
                    if (slash == std::string::npos) {
                        gtk_file_chooser_set_current_name(ch, p.c_str());
                    } else {
                        // "/tmp/a.json" gives folder "/tmp" and name "a.json"; "/a.json" has its
                        // slash at 0, where the substring would be empty, so the folder is "/".
                        // "/tmp/" gives a folder and no name. If the folder is missing, the name
                        // is still suggested.
                        std::string dir = slash == 0 ? "/" : p.substr(0, slash);
                        if (g_file_test(dir.c_str(), G_FILE_TEST_IS_DIR)) gtk_file_chooser_set_current_folder(ch, dir.c_str());
                        if (slash + 1 < p.size()) gtk_file_chooser_set_current_name(ch, p.substr(slash + 1).c_str());
                    }
                });
}

// Null for a label without a window; the dialogs are then created without a parent.
GtkWindow* GtkShell::parent_of(const std::string& label) const {
    Win* w = find(label);
    return w ? w->window : nullptr;
}

GtkWidget* GtkShell::message_box(const std::string& window, const std::string& title, const std::string& text,
                                 GtkMessageType type, GtkButtonsType buttons) {
    GtkWindow* parent = parent_of(window);
    // With a parent, the box is destroyed along with it, which is how a confirm or prompt can end
    // unanswered. The text goes through "%s" so that a percent sign in it is not read as a format.
    GtkWidget* dlg = gtk_message_dialog_new(parent, parent ? GTK_DIALOG_DESTROY_WITH_PARENT : GtkDialogFlags(0), type,
                                            buttons, "%s", text.c_str());
    std::string t = title.empty() ? (config_ ? config_->identity.product_name : std::string("Ombrelune")) : title;
    gtk_window_set_title(GTK_WINDOW(dlg), t.c_str());
    // Wide enough that the window manager never cuts the title, whatever the text.
    gtk_window_set_default_size(GTK_WINDOW(dlg), 380, -1);
    if (icon_) gtk_window_set_icon(GTK_WINDOW(dlg), icon_);
    gtk_window_set_keep_above(GTK_WINDOW(dlg), TRUE);
    return dlg;
}

// Turns each filter's extensions into glob patterns: "mp3" becomes "*.[mM][pP]3". A filter left
// without a pattern is not added at all.
void GtkShell::add_filters(GtkFileChooser* ch, const std::vector<FileFilter>& filters) {
    for (const auto& f : filters) {
        GtkFileFilter* ff = gtk_file_filter_new();
        std::string label = f.name;
        bool any = false;
        for (const auto& ext : f.extensions) {
            // Characters with a meaning in a glob or a path would change the pattern, so such an
            // extension is skipped. A filter whose one extension is "*" thus disappears.
            if (ext.find_first_of("*?[]\\/") != std::string::npos) continue;
            // GTK 3 patterns are case-sensitive: "json" matches ".JSON" too.
            std::string pat = "*.";
            // Unsigned, because isalpha, tolower and toupper are undefined for negative values,
            // which the bytes of non-ASCII text can have as plain char.
            for (unsigned char c : ext) {
                if (std::isalpha(c)) {
                    pat += '[';
                    pat += static_cast<char>(std::tolower(c));
                    pat += static_cast<char>(std::toupper(c));
                    pat += ']';
                } else {
                    pat += static_cast<char>(c);
                }
            }
            gtk_file_filter_add_pattern(ff, pat.c_str());
            any = true;
        }
        if (!any) {
            // A new filter holds a floating reference that no chooser has taken; sinking it first
            // makes it ours, and the unref then frees it.
            g_object_unref(g_object_ref_sink(ff));
            continue;
        }
        gtk_file_filter_set_name(ff, label.empty() ? "Fichiers" : label.c_str());
        gtk_file_chooser_add_filter(ch, ff);
    }
}

// Gives the box the next id and keeps it until the widget is destroyed. The map holds a borrowed
// widget pointer, so removal on "destroy" is what keeps it from dangling. The handler uses this
// shell, which must outlive its boxes.
void GtkShell::register_box(GtkWidget* dlg, Box box) {
    const int id = next_box_++;
    box.dialog = dlg;
    boxes_[id] = std::move(box);
    // The id itself is packed into the pointer value, so there is nothing to free.
    g_object_set_data(G_OBJECT(dlg), "ombrelune-box", GINT_TO_POINTER(id));
    g_signal_connect(dlg, "destroy", G_CALLBACK(+[](GtkWidget* d, gpointer data) {
                         auto* self = static_cast<GtkShell*>(data);
                         // "destroy" comes before finalization: a box that goes away unanswered
                         // has left the registry by the time its callback hears of the cancel.
                         // Erasing an id already gone does nothing.
                         self->boxes_.erase(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(d), "ombrelune-box")));
                     }), this);
}

json GtkShell::filters_json(const std::vector<FileFilter>& filters) {
    json list = json::array();
    // Extensions are listed as given, including those add_filters skips.
    for (const auto& f : filters) list.push_back(json{{"name", f.name}, {"extensions", f.extensions}});
    return list;
}

// The job's answer, once: the paths the control channel gave, the
// chooser's selection when accepted, none otherwise.
void GtkShell::finish_chooser(GObject* obj, GtkFileChooser* ch, gint response) {
    auto* job = static_cast<ChooserJob*>(g_object_get_data(obj, "ombrelune-job"));
    // An empty function means that this job has already been answered.
    if (!job || !job->done) return;
    std::optional<std::vector<std::string>> result;
    // answer_box stores the paths in the job before it sends this response, so the chooser's own
    // selection is not consulted.
    if (response == RESPONSE_FROM_CONTROL) {
        result = job->control_paths;
    } else if (response == GTK_RESPONSE_ACCEPT) {
        std::vector<std::string> paths;
        GSList* list = gtk_file_chooser_get_filenames(ch);
        for (GSList* l = list; l; l = l->next) paths.push_back(static_cast<char*>(l->data));
        // GTK hands over both the list and its strings; they were copied above, so both are freed
        // here.
        g_slist_free_full(list, g_free);
        result = std::move(paths);
    }
    // Emptied before the call, so that free_job later deletes the job without answering a second
    // time.
    auto done = std::move(job->done);
    job->done = nullptr;
    done(std::move(result));
}

// Shows one of two choosers and returns without waiting. Both carry the job under the same key and
// end in finish_chooser, so callers see no difference. The prepare function runs before the
// chooser is shown and is not kept.
void GtkShell::run_chooser(const std::string& window, const std::string& title, GtkFileChooserAction action,
                           const char* accept, Box box, std::function<void(std::optional<std::vector<std::string>>)> done,
                           const std::function<void(GtkFileChooser*)>& prepare) {
    auto* job = new ChooserJob{std::move(done), std::nullopt};
    // A chooser that goes away unanswered (its window destroyed) answers "cancelled".
    auto free_job = +[](gpointer p) {
        auto* j = static_cast<ChooserJob*>(p);
        if (j->done) j->done(std::nullopt);
        delete j;
    };
    // This branch alone registers the box; a native chooser never appears in dialogs.list.
    if (control_on_) {
        GtkWidget* dlg = gtk_file_chooser_dialog_new(title.c_str(), parent_of(window), action, "_Annuler",
                                                     GTK_RESPONSE_CANCEL, accept, GTK_RESPONSE_ACCEPT, nullptr);
        prepare(GTK_FILE_CHOOSER(dlg));
        // From here the dialog owns the job, and free_job deletes it when the dialog is finalized.
        g_object_set_data_full(G_OBJECT(dlg), "ombrelune-job", job, free_job);
        g_signal_connect(dlg, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer) {
                             finish_chooser(G_OBJECT(d), GTK_FILE_CHOOSER(d), response);
                             gtk_widget_destroy(GTK_WIDGET(d));
                         }), nullptr);
        register_box(dlg, std::move(box));
        gtk_widget_show(dlg);
        return;
    }
    // The native chooser takes just the two labels and sends the accept and cancel responses by
    // itself.
    GtkFileChooserNative* fc = gtk_file_chooser_native_new(title.c_str(), parent_of(window), action, accept, "_Annuler");
    prepare(GTK_FILE_CHOOSER(fc));
    g_object_set_data_full(G_OBJECT(fc), "ombrelune-job", job, free_job);
    g_signal_connect(fc, "response", G_CALLBACK(+[](GtkNativeDialog* d, gint response, gpointer) {
                         finish_chooser(G_OBJECT(d), GTK_FILE_CHOOSER(d), response);
                         // A native chooser is not a widget, and the reference from its creation
                         // is ours. It is held while the chooser is on screen and dropped here,
                         // which also frees the job.
                         g_object_unref(d);
                     }), nullptr);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(fc));
}

}  // namespace shell::gtk
