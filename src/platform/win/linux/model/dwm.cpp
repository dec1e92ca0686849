/*
 * Stores the attributes set on each window, keyed by handle value and then attribute number, and
 * answers reads from that table. The cloaked state is not in the table: it is asked of the window
 * models at every read. A set of refused numbers makes a write fail before anything is stored. One
 * mutex guards the table, the refusals and the dark title sink; window lookups come before it is
 * taken and the sink runs after it is released.
 */
#include "dwm.h"

#include "desktop.h"
#include "processes.h"

#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>

namespace win {

namespace {

std::mutex DWM_MUTEX;
std::map<std::uintptr_t, std::map<DWORD, DWORD>> ATTRIBUTES;
std::set<DWORD> REFUSED;
DarkTitleSink DARK_SINK;

std::set<DWORD> attribute_list(const json& list) {
    if (!list.is_array()) throw std::runtime_error("dwm_refuse must be a list of attribute numbers");
    std::set<DWORD> out;
    for (const auto& n : list) {
        if (!n.is_number_unsigned()) throw std::runtime_error("dwm_refuse must be a list of attribute numbers");
        out.insert(n.get<DWORD>());
    }
    return out;
}

}  // namespace

HRESULT DwmSetWindowAttribute(HWND window, DWORD attribute, const void* value, DWORD size) {
    const auto label = on_linux::window_label(window);
    if (!label) return E_HANDLE;
    if (value == nullptr || size != sizeof(DWORD)) return E_INVALIDARG;
    DWORD v = 0;
    std::memcpy(&v, value, sizeof v);
    DarkTitleSink sink;
    {
        std::lock_guard lock(DWM_MUTEX);
        if (REFUSED.count(attribute)) return E_INVALIDARG;
        ATTRIBUTES[reinterpret_cast<std::uintptr_t>(window)][attribute] = v;
        // Copied here and called after the block, so the sink runs without DWM_MUTEX and may
        // itself use these calls. A window with an empty label is recorded but not reported.
        if (attribute == DWMWA_USE_IMMERSIVE_DARK_MODE && !label->empty()) sink = DARK_SINK;
    }
    if (sink) sink(*label, v != 0);
    return S_OK;
}

HRESULT DwmGetWindowAttribute(HWND window, DWORD attribute, void* value, DWORD size) {
    if (value == nullptr || size != sizeof(DWORD)) return E_INVALIDARG;
    DWORD v = 0;
    if (attribute == DWMWA_CLOAKED) {
        // The desktop's own windows are never cloaked.
        if (auto cloaked = on_linux::listed_window_cloaked(window)) v = *cloaked;
        else if (!on_linux::desktop_window_process(window)) return E_HANDLE;
    } else {
        if (!on_linux::window_label(window)) return E_HANDLE;
        std::lock_guard lock(DWM_MUTEX);
        auto w = ATTRIBUTES.find(reinterpret_cast<std::uintptr_t>(window));
        // An attribute that was not set on this window is an error, not a zero value.
        if (w == ATTRIBUTES.end() || !w->second.count(attribute)) return E_INVALIDARG;
        v = w->second.at(attribute);
    }
    std::memcpy(value, &v, sizeof v);
    return S_OK;
}

void set_dark_title_sink(DarkTitleSink sink) {
    std::lock_guard lock(DWM_MUTEX);
    DARK_SINK = std::move(sink);
}

namespace on_linux {

// The list is parsed in full before dwm_refuse runs, so a malformed one throws and leaves the
// earlier refusals in place.
void dwm_load(const json& refuse) { dwm_refuse(refuse.is_null() ? std::set<DWORD>{} : attribute_list(refuse)); }

void dwm_refuse(std::set<DWORD> attributes) {
    std::lock_guard lock(DWM_MUTEX);
    REFUSED = std::move(attributes);
}

json dwm_attributes(std::uintptr_t window) {
    std::lock_guard lock(DWM_MUTEX);
    json out = json::object();
    auto it = ATTRIBUTES.find(window);
    if (it != ATTRIBUTES.end())
        for (const auto& [attribute, value] : it->second) out[std::to_string(attribute)] = value;
    return out;
}

void dwm_forget(std::uintptr_t window) {
    std::lock_guard lock(DWM_MUTEX);
    ATTRIBUTES.erase(window);
}

}  // namespace on_linux

}  // namespace win
