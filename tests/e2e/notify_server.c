/* A desktop notification server for end-to-end tests: owns
 * org.freedesktop.Notifications on the session bus, says it reads markup in
 * bodies, and appends each Notify call to a file as one JSON line
 * {"summary": ..., "body": ...}. Prints "ready" once it owns the name.
 * With "refuse" after the file it answers every Notify with an error, as a
 * server that will not show it (do not disturb, a full queue).
 *   notify_server RECORD-FILE [refuse] */
#include <gio/gio.h>
#include <stdio.h>

/* Answers notification calls on the session bus and keeps a record of them. main stores the record
   path and the refuse flag before it asks for the name; the main loop then runs on_bus to export
   the object, on_name to report readiness and on_call for each method call. An accepted Notify is
   written and its file closed before the reply is sent, so a client that has its reply can look at
   the record at once. GDBus checks the arguments against the XML first, and on_call relies on
   their types. */
static const char *XML =
    "<node><interface name='org.freedesktop.Notifications'>"
    "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
    "<method name='GetServerInformation'><arg type='s' direction='out'/><arg type='s' direction='out'/>"
    "<arg type='s' direction='out'/><arg type='s' direction='out'/></method>"
    "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='as' direction='in'/>"
    "<arg type='a{sv}' direction='in'/><arg type='i' direction='in'/><arg type='u' direction='out'/></method>"
    "<method name='CloseNotification'><arg type='u' direction='in'/></method>"
    "</interface></node>";

static const char *record;
static int refuse;
static guint32 last_id;

static void json_text(GString *out, const char *s) {
    g_string_append_c(out, '"');
    for (const unsigned char *p = (const unsigned char *)s; *p; ++p) {
        if (*p == '"' || *p == '\\') g_string_append_printf(out, "\\%c", *p);
        else if (*p < 0x20) g_string_append_printf(out, "\\u%04x", *p);
        else g_string_append_c(out, (char)*p);
    }
    g_string_append_c(out, '"');
}

/* Each branch must reply exactly once, since replying gives up the invocation. */
static void on_call(GDBusConnection *c, const char *sender, const char *path, const char *iface, const char *method,
                    GVariant *params, GDBusMethodInvocation *inv, gpointer data) {
    (void)c; (void)sender; (void)path; (void)iface; (void)data;
    if (g_strcmp0(method, "GetCapabilities") == 0) {
        /* The NULL ends the list for "^as". Announcing body-markup lets clients send markup, which
           is then recorded as received. */
        const char *caps[] = {"body", "body-markup", NULL};
        g_dbus_method_invocation_return_value(inv, g_variant_new("(^as)", caps));
    } else if (g_strcmp0(method, "GetServerInformation") == 0) {
        g_dbus_method_invocation_return_value(inv, g_variant_new("(ssss)", "e2e", "tests", "1", "1.2"));
    } else if (g_strcmp0(method, "Notify") == 0 && refuse) {
        /* This branch comes before the recording one, so a refused call leaves no line and uses up
           no id. */
        g_dbus_method_invocation_return_dbus_error(inv, "org.freedesktop.Notifications.Error.Refused",
                                                   "notifications refused");
    } else if (g_strcmp0(method, "Notify") == 0) {
        const char *summary = NULL, *body = NULL;
        /* Arguments count from 0, so 3 and 4 are the fourth and fifth of Notify. "&s" borrows the
           text from params, so it must be used before the reply releases the invocation. */
        g_variant_get_child(params, 3, "&s", &summary);
        g_variant_get_child(params, 4, "&s", &body);
        GString *line = g_string_new("{\"summary\":");
        json_text(line, summary);
        g_string_append(line, ",\"body\":");
        json_text(line, body);
        g_string_append(line, "}\n");
        /* Opened in append mode for each call, so earlier lines stay. If the file cannot be
           opened, the caller still gets an id. */
        FILE *f = fopen(record, "a");
        if (f) {
            fputs(line->str, f);
            fclose(f);
        }
        g_string_free(line, TRUE);
        /* Incremented before use, so the first id is 1. The id of a notification to replace is not
           looked at: each accepted call gets a new one. */
        g_dbus_method_invocation_return_value(inv, g_variant_new("(u)", ++last_id));
    } else {
        /* CloseNotification is the one declared method left, and it returns nothing. */
        g_dbus_method_invocation_return_value(inv, NULL);
    }
}

static const GDBusInterfaceVTable VTABLE = {on_call, NULL, NULL, {0}};

static void on_bus(GDBusConnection *c, const char *name, gpointer data) {
    (void)name;
    GDBusNodeInfo *info = (GDBusNodeInfo *)data;
    g_dbus_connection_register_object(c, "/org/freedesktop/Notifications", info->interfaces[0], &VTABLE, NULL, NULL, NULL);
}

static void on_name(GDBusConnection *c, const char *name, gpointer data) {
    (void)c; (void)name; (void)data;
    printf("ready\n");
    /* stdout is fully buffered on a pipe; without the flush a waiting test would not see the line. */
    fflush(stdout);
}

/* Also called when the bus cannot be reached. Exiting with 1 lets the test see a failure instead
   of waiting for "ready". */
static void on_lost(GDBusConnection *c, const char *name, gpointer data) {
    (void)c; (void)name; (void)data;
    fprintf(stderr, "name lost\n");
    exit(1);
}

int main(int argc, char **argv) {
    if (argc != 2 && argc != 3) return 2;
    record = argv[1];
    /* Only the exact word turns refusal on; another second argument is accepted and leaves the
       server recording. */
    refuse = argc == 3 && g_strcmp0(argv[2], "refuse") == 0;
    GDBusNodeInfo *info = g_dbus_node_info_new_for_xml(XML, NULL);
    g_bus_own_name(G_BUS_TYPE_SESSION, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE, on_bus, on_name,
                   on_lost, info, NULL);
    g_main_loop_run(g_main_loop_new(NULL, FALSE));
    return 0;
}
