// Shared layer cases: what the system tells about itself — physical memory,
// the drives with their types, labels and sizes, the network interfaces.
// The processor counter is left to the model: Wine has no "% Idle Time".
#pragma once

#include "session.h"

#include "platform/win/system_info.h"

#include <algorithm>

namespace layer_cases::detail {

// Holds the win:: system queries against each other and against the drives the session names. The
// drive case calls s.drives() before any query, because a session may set its volumes up there.
// Memory and interfaces have no expected figures to meet, so those cases check only that the
// answers agree with themselves.
inline std::u16string w(const std::string& s) { return win::utf8_to_utf16(s); }

// The roots GetLogicalDriveStringsW lists, read into a buffer of the size it asks for.
inline std::vector<std::string> drive_roots(Check& c) {
    // Without a buffer the call answers the size needed, counting the zero that ends the whole
    // list; with enough room it answers the length without that zero. For "C:\" and "R:\", 4 units
    // each with their zeros, needed is 9 and n is 8.
    const win::DWORD needed = win::GetLogicalDriveStringsW(0, nullptr);
    LC_TRUE(c, needed > 1);
    std::vector<win::WCHAR> buf(needed + 1, u'#');
    const win::DWORD n = win::GetLogicalDriveStringsW(needed, buf.data());
    LC_EQ(c, n, needed - 1);
    LC_TRUE(c, buf[needed] == u'#');   // nothing past the size given
    std::vector<std::string> roots;
    std::u16string cur;
    // A zero closes the root gathered so far. n leaves out the list's final zero, which would add
    // an empty root.
    for (win::DWORD i = 0; i < n && i < buf.size(); ++i) {
        if (buf[i] == 0) {
            roots.push_back(win::utf16_to_utf8(cur));
            cur.clear();
        } else {
            cur += buf[i];
        }
    }
    return roots;
}

inline void physical_memory_is_read(Session&, Check& c) {
    win::MEMORYSTATUSEX m;
    LC_TRUE(c, win::GlobalMemoryStatusEx(&m) != 0);
    LC_TRUE(c, m.ullTotalPhys > 0);
    LC_TRUE(c, m.ullAvailPhys <= m.ullTotalPhys);
}

inline void drives_are_listed_with_their_types_labels_and_sizes(Session& s, Check& c) {
    const auto d = s.drives();
    const auto roots = drive_roots(c);
    for (const auto& root : {d.system, d.removable}) {
        c.row("listed: " + root);
        LC_TRUE(c, std::find(roots.begin(), roots.end(), root) != roots.end());
    }
    c.row("a short buffer is told the size it needs");
    // One root with its zero takes four units, so three cannot hold even the first.
    std::vector<win::WCHAR> small(3, u'#');
    LC_EQ(c, win::GetLogicalDriveStringsW(3, small.data()), win::GetLogicalDriveStringsW(0, nullptr));

    c.row("types");
    LC_EQ(c, win::GetDriveTypeW(w(d.system).c_str()), win::DRIVE_FIXED);
    LC_EQ(c, win::GetDriveTypeW(w(d.removable).c_str()), win::DRIVE_REMOVABLE);
    LC_EQ(c, win::GetDriveTypeW(w(d.unmapped).c_str()), win::DRIVE_NO_ROOT_DIR);

    c.row("the removable drive's label");
    win::WCHAR label[64] = {};
    LC_TRUE(c, win::GetVolumeInformationW(w(d.removable).c_str(), label, 64) != 0);
    LC_EQ(c, win::utf16_to_utf8(label), d.removable_label);

    for (const auto& root : {d.system, d.removable}) {
        c.row("sizes: " + root);
        std::uint64_t avail = 0, total = 0, free = 0;
        LC_TRUE(c, win::GetDiskFreeSpaceExW(w(root).c_str(), &avail, &total, &free) != 0);
        LC_TRUE(c, total > 0);
        LC_TRUE(c, avail <= total && free <= total);
    }
    c.row("a drive whose folder is missing has no size");
    std::uint64_t avail = 0, total = 0, free = 0;
    LC_EQ(c, win::GetDiskFreeSpaceExW(w(d.missing).c_str(), &avail, &total, &free), 0);
}

inline void network_interfaces_are_read(Session&, Check& c) {
    win::MIB_IF_TABLE2* table = nullptr;
    LC_EQ(c, win::GetIfTable2(&table), 0u);
    LC_TRUE(c, table != nullptr);
    // The loop reads through the pointer, and a table that was given must go back through
    // FreeMibTable.
    if (!table) return;
    for (win::ULONG i = 0; i < table->NumEntries; ++i) LC_TRUE(c, table->Table[i].Alias[256] == 0);
    win::FreeMibTable(table);
}

}  // namespace layer_cases::detail
