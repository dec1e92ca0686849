// The simulated session on the control channel.
//
//   registry.read   {key?, name?}  -> the whole registry, one key's values, or one value (null when absent)
//   registry.set    {key, name, data, type?="REG_SZ"} -> null
//   registry.delete {key, name}    -> true when a value was removed
//   programs.started {}            -> [{program, args, command_line, creation_flags}], oldest first
//   programs.effects {}            -> [{kind, argv}], what the starts did on the Linux side
//   programs.clear  {}             -> null
//   known_folders   {}             -> {"RoamingAppData": path|null, "Desktop": path|null}
//   fixture.load      {fixture}      -> null (replaces the session's state)
//   media.load      {media}        -> null (the media model, media.h; null: the desktop's players)
//   media.record    {}             -> {cover_reads, controls}, what the media model saw
//   foreground.read, foreground.set   the foreground window (processes.h)
//   system.load     {system}       -> null (the system information model, system_info.h; null: this machine)
//   system.record   {}             -> {collects}, the processor samples taken since the start
#include "../platform.h"

#include "../../../base/control_registry.h"
#include "../known_folders.h"
#include "../text.h"
#include "capture.h"
#include "desktop.h"
#include "media.h"
#include "dwm.h"
#include "processes.h"
#include "programs.h"
#include "registry.h"
#include "session.h"
#include "system_info.h"

#include <stdexcept>

namespace win {

namespace {

std::string text_arg(const json& args, const char* key) {
    if (!args.is_object() || !args.contains(key) || !args[key].is_string())
        throw control::Error(std::string("missing text argument ") + key);
    return args[key].get<std::string>();
}

json path_or_null(const std::optional<std::string>& p) {
    if (!p) return nullptr;
    return utf8_lossy(*p);
}

}  // namespace

void register_control_handlers() {
    control::register_handler("registry.read", [](const json& args) -> json {
        if (!args.contains("key")) return on_linux::registry_dump();
        const std::string key = text_arg(args, "key");
        if (!args.contains("name")) {
            const auto ck = on_linux::canonical_key(key);
            const json all = on_linux::registry_dump();
            if (ck)
                for (const auto& [k, v] : all.items())
                    if (on_linux::canonical_key(k) && *on_linux::canonical_key(k) == *ck) return v;
            return nullptr;
        }
        const auto v = on_linux::registry_get(key, text_arg(args, "name"));
        if (!v) return nullptr;
        return json{{"type", v->type}, {"data", v->data}};
    });
    control::register_handler("registry.set", [](const json& args) -> json {
        const std::string type = args.contains("type") ? text_arg(args, "type") : "REG_SZ";
        if (!args.contains("data")) throw control::Error("missing argument data");
        if (auto err = on_linux::registry_set(text_arg(args, "key"), text_arg(args, "name"), type, args["data"]))
            throw control::Error(*err);
        return nullptr;
    });
    control::register_handler("registry.delete", [](const json& args) -> json {
        return on_linux::registry_delete(text_arg(args, "key"), text_arg(args, "name"));
    });
    control::register_handler("programs.started", [](const json&) -> json {
        json list = json::array();
        for (const auto& l : on_linux::started_programs()) list.push_back(on_linux::to_json(l));
        return list;
    });
    control::register_handler("programs.effects", [](const json&) -> json {
        json list = json::array();
        for (const auto& e : on_linux::effects()) list.push_back(json(e));
        return list;
    });
    control::register_handler("programs.clear", [](const json&) -> json {
        on_linux::clear_program_records();
        return nullptr;
    });
    control::register_handler("known_folders", [](const json&) -> json {
        json out = json::object();
        for (auto id : {KnownFolder::RoamingAppData, KnownFolder::Desktop})
            out[known_folder_name(id)] = path_or_null(known_folder_path(id));
        return out;
    });
    control::register_handler("fixture.load", [](const json& args) -> json {
        if (!args.contains("fixture")) throw control::Error("missing argument fixture");
        on_linux::load_fixture(args["fixture"]);
        return nullptr;
    });
    control::register_handler("media.load", [](const json& args) -> json {
        if (!args.contains("media")) throw control::Error("missing argument media");
        try {
            on_linux::media_load(args["media"]);
        } catch (const std::runtime_error& e) {
            throw control::Error(e.what());
        }
        return nullptr;
    });
    control::register_handler("media.record", [](const json&) -> json {
        const auto r = on_linux::media_record();
        return json{{"cover_reads", r.cover_reads}, {"controls", r.controls}};
    });
    control::register_handler("system.load", [](const json& args) -> json {
        if (!args.contains("system")) throw control::Error("missing argument system");
        try {
            on_linux::system_load(args["system"]);
        } catch (const std::runtime_error& e) {
            throw control::Error(e.what());
        }
        return nullptr;
    });
    control::register_handler("system.record", [](const json&) -> json {
        return json{{"collects", on_linux::system_record().collects}};
    });
    on_linux::register_process_handlers();
    on_linux::register_desktop_handlers();
    on_linux::register_capture_handlers();
    on_linux::register_dwm_handlers();
}

}  // namespace win
