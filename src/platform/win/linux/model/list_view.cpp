// The desktop's list view (list_view.h): the list-view messages on the byte
// layouts Windows gives them, read from and written into Explorer's address
// space.
#include "../../list_view.h"

#include "../../text.h"
#include "desktop_state.h"

#include <cmath>
#include <cstring>

namespace win::on_linux::desk {

namespace {

// Where the LVITEMW fields sit (64-bit layout).
constexpr std::size_t LVITEM_SIZE = 88;
// Byte offsets of the text pointer and of the text capacity, used instead of a struct so that the
// 64-bit layout does not depend on the host's types.
constexpr std::size_t PSZTEXT_AT = 24;
constexpr std::size_t CCHTEXTMAX_AT = 32;

// Moves v to the nearest multiple of cell from origin: with origin 10 and cell 75, 130 gives 120 /
// 75 = 1.6, rounded to 2, so 160. A cell of zero or less leaves v alone, which also avoids
// dividing by zero.
int snap(int v, int origin, int cell) {
    if (cell <= 0) return v;
    const double k = static_cast<double>(v - origin) / cell;
    return origin + static_cast<int>(std::lround(k)) * cell;
}

}  // namespace

LRESULT listview_message(Desktop& d, UINT msg, WPARAM wp, LPARAM lp) {
    // Signed, so that a WPARAM of -1 fails the range check below.
    const auto index = static_cast<std::int64_t>(wp);
    const bool have = index >= 0 && index < static_cast<std::int64_t>(d.items.size());
    switch (msg) {
        case LVM_GETITEMCOUNT:
            return static_cast<LRESULT>(d.items.size());
        case LVM_GETITEMTEXTW: {
            unsigned char lv[LVITEM_SIZE];
            if (!remote_read(d, static_cast<std::uintptr_t>(lp), lv, sizeof lv) || !have) return 0;
            std::uint64_t text_at = 0;
            std::int32_t room = 0;
            std::memcpy(&text_at, lv + PSZTEXT_AT, sizeof text_at);
            std::memcpy(&room, lv + CCHTEXTMAX_AT, sizeof room);
            const Item& it = d.items[static_cast<std::size_t>(index)];
            if (!it.label) {
                // The 0 returned here is also the answer for an empty label; the flag is what sets
                // the two apart.
                d.fail_next_read = true;
                return 0;
            }
            if (room <= 0) return 0;
            // One unit is kept for the terminator: a room of 260 copies at most 259 units, and a
            // room of 1 writes the terminator alone and returns 0.
            std::u16string units = it.label->substr(0, static_cast<std::size_t>(room - 1));
            units.push_back(0);
            if (!remote_write(d, static_cast<std::uintptr_t>(text_at), units.data(), units.size() * 2)) return 0;
            return static_cast<LRESULT>(units.size() - 1);
        }
        case LVM_GETITEMPOSITION: {
            if (!have || !d.items[static_cast<std::size_t>(index)].position_readable) return 0;
            const Item& it = d.items[static_cast<std::size_t>(index)];
            const std::int32_t pt[2] = {it.x, it.y};
            return remote_write(d, static_cast<std::uintptr_t>(lp), pt, sizeof pt) ? 1 : 0;
        }
        case LVM_SETITEMPOSITION: {
            if (!have) return 0;
            const auto packed = static_cast<std::uint32_t>(lp);
            Item& it = d.items[static_cast<std::size_t>(index)];
            // Each half is sign-extended, so coordinates left of or above the origin survive:
            // 0xFFF6 becomes -10.
            it.x = static_cast<std::int16_t>(packed & 0xFFFFu);
            it.y = static_cast<std::int16_t>((packed >> 16) & 0xFFFFu);
            if (d.exstyle & LVS_EX_SNAPTOGRID) {
                const POINT o = grid_origin();
                it.x = snap(it.x, o.x, d.cell_w);
                it.y = snap(it.y, o.y, d.cell_h);
            }
            const Window* w = window_locked(d, d.listview);
            // With auto-arrange on, repacking overrides the position just stored, yet the message
            // still succeeds.
            if (w && (w->style & LVS_AUTOARRANGE)) repack(d);
            return 1;
        }
        case LVM_GETITEMSPACING:
            // Height in the high word, width in the low one: 75 by 100 gives 0x0064004B.
            return static_cast<LRESULT>((static_cast<std::uint32_t>(d.cell_h & 0xFFFF) << 16) |
                                        static_cast<std::uint32_t>(d.cell_w & 0xFFFF));
        case LVM_GETEXTENDEDLISTVIEWSTYLE: return static_cast<LRESULT>(d.exstyle);
        case LVM_SETEXTENDEDLISTVIEWSTYLE: {
            const DWORD before = d.exstyle;
            // A zero mask means every bit is replaced. Otherwise only the masked bits change:
            // style 0x5 with mask 0x1 and value 0 becomes 0x4, and 0x5 is returned.
            const DWORD mask = wp ? static_cast<DWORD>(wp) : ~0u;
            d.exstyle = (d.exstyle & ~mask) | (static_cast<DWORD>(lp) & mask);
            return static_cast<LRESULT>(before);
        }
        default: return 0;
    }
}

}  // namespace win::on_linux::desk
