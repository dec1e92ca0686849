// A small StatusNotifierWatcher for end-to-end tests: it owns the watcher's
// name on the session bus, accepts every item that registers (printing one
// line "registered <service>" for each) and lists them in its
// RegisteredStatusNotifierItems property, as a desktop's panel would.
// Runs until it is killed.
#include <gio/gio.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Keeps the registered tray items in memory and publishes them on the session bus. on_call adds
// each item to ITEMS, prints it and signals it to the bus, and on_get builds the property from the
// same list. The line "watching" tells a test that the name is owned and that registrations can
// start. The callbacks run on the main loop's one thread, so ITEMS needs no lock.
const char* const XML = R"XML(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  </interface>
</node>)XML";

// In order of registration. An item that registers twice is listed twice, and entries stay until
// the process ends.
std::vector<std::string> ITEMS;

void on_call(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*, const gchar* method,
             GVariant* params, GDBusMethodInvocation* invocation, gpointer) {
    if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
        const gchar* service = nullptr;
        // The text is borrowed from params, so it is copied into name before the reply releases
        // the invocation. For "/StatusNotifierItem" sent by :1.42, the name kept is ":1.42"; a bus
        // name is kept as given.
        g_variant_get(params, "(&s)", &service);
        // An object path alone names the item at that path of the caller.
        std::string name = service && service[0] == '/' ? std::string(sender) : std::string(service ? service : "");
        // Added before the signal goes out, so a client that reads the property on hearing it
        // finds the item.
        ITEMS.push_back(name);
        std::printf("registered %s\n", name.c_str());
        std::fflush(stdout);
        // A null destination broadcasts the signal to all who subscribed.
        g_dbus_connection_emit_signal(bus, nullptr, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                                      "StatusNotifierItemRegistered", g_variant_new("(s)", name.c_str()), nullptr);
    }
    // Shared by both methods; registering a host has no other effect.
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* on_get(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GError**, gpointer) {
    if (g_strcmp0(name, "RegisteredStatusNotifierItems") == 0) {
        GVariantBuilder b;
        g_variant_builder_init(&b, G_VARIANT_TYPE("as"));
        for (const auto& i : ITEMS) g_variant_builder_add(&b, "s", i.c_str());
        return g_variant_builder_end(&b);
    }
    // True even if no host has registered, so items that check for one find it.
    if (g_strcmp0(name, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(TRUE);
    // ProtocolVersion is the one declared property left.
    return g_variant_new_int32(0);
}

const GDBusInterfaceVTable VTABLE = {on_call, on_get, nullptr, {nullptr}};

void on_bus(GDBusConnection* bus, const gchar*, gpointer data) {
    auto* info = static_cast<GDBusNodeInfo*>(data);
    g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", info->interfaces[0], &VTABLE, nullptr, nullptr,
                                      nullptr);
}

void on_name(GDBusConnection*, const gchar*, gpointer) {
    std::printf("watching\n");
    std::fflush(stdout);
}

// Runs if the name is taken or the bus cannot be reached; the exit code ends a test's wait early.
void on_lost(GDBusConnection*, const gchar*, gpointer) {
    std::fprintf(stderr, "tray_watcher: the watcher's name is not ours\n");
    std::exit(1);
}

}  // namespace

int main() {
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(XML, nullptr);
    g_bus_own_name(G_BUS_TYPE_SESSION, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE, on_bus, on_name,
                   on_lost, info, nullptr);
    g_main_loop_run(g_main_loop_new(nullptr, FALSE));
}
