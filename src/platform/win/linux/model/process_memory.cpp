// Explorer's address space (process_memory.h): blocks that VirtualAllocEx
// commits, read and written only through a handle with the right access.
#include "../../process_memory.h"

#include "desktop_state.h"
#include "errors.h"
#include "processes.h"

#include <cstring>

namespace win {

namespace on_linux::desk {

namespace {

// The block holding [addr, addr + size), or none.
std::vector<unsigned char>* block_at(Desktop& d, std::uintptr_t addr, std::size_t size) {
    // upper_bound gives the first block that starts beyond addr, so the one before it is the only
    // candidate. With blocks at 0x10000 and 0x20000, address 0x10010 finds the second and steps
    // back to the first. Landing on begin means addr lies below every block.
    auto it = d.blocks.upper_bound(addr);
    if (it == d.blocks.begin()) return nullptr;
    --it;
    // The range may touch the block's end but not pass it: in a block of 4096 bytes, 16 bytes at
    // offset 4080 fit, at offset 4081 they do not.
    if (addr < it->first || addr - it->first + size > it->second.size()) return nullptr;
    return &it->second;
}

}  // namespace

// All or nothing: out is left untouched unless one block holds the whole range. Takes no lock; the
// callers below hold DESK_MUTEX.
bool remote_read(Desktop& d, std::uintptr_t addr, void* out, std::size_t size) {
    auto* b = block_at(d, addr, size);
    if (!b) return false;
    // block_at has already found a block at or below addr, so stepping back is valid here.
    auto base = d.blocks.upper_bound(addr);
    --base;
    std::memcpy(out, b->data() + (addr - base->first), size);
    return true;
}

bool remote_write(Desktop& d, std::uintptr_t addr, const void* in, std::size_t size) {
    auto* b = block_at(d, addr, size);
    if (!b) return false;
    auto base = d.blocks.upper_bound(addr);
    --base;
    std::memcpy(b->data() + (addr - base->first), in, size);
    return true;
}

}  // namespace on_linux::desk

using namespace on_linux::desk;

namespace {

constexpr std::size_t PAGE = 4096;

// The handle's rights when it opened Explorer's process; none otherwise.
std::optional<DWORD> explorer_rights(HANDLE process) {
    const auto h = on_linux::process_handle(process);   // the processes' lock, before the desktop's
    if (!h) return std::nullopt;
    std::lock_guard lock(DESK_MUTEX);
    // A handle to a process other than Explorer gets the same answer as one that is not open.
    if (!DESK.built || DESK.layout == "none" || h->pid != DESK.pid) return std::nullopt;
    return h->rights;
}

}  // namespace

void* VirtualAllocEx(HANDLE process, void* address, SIZE_T size, DWORD allocation_type, DWORD protect) {
    // Asked before the lock below, because explorer_rights takes DESK_MUTEX itself and releases it
    // on return.
    const auto rights = explorer_rights(process);
    std::lock_guard lock(DESK_MUTEX);
    if (!rights) {
        on_linux::set_last_error(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!(*rights & PROCESS_VM_OPERATION)) {
        on_linux::set_last_error(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // Just one form of the call is accepted: no wished address, a size above zero, reserve and
    // commit together, read-write pages. When fail_alloc is set, its error wins over that of a bad
    // argument.
    if (address || size == 0 || allocation_type != (MEM_RESERVE | MEM_COMMIT) || protect != PAGE_READWRITE ||
        DESK.fail_alloc) {
        on_linux::set_last_error(DESK.fail_alloc ? 8 /* ERROR_NOT_ENOUGH_MEMORY */ : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Whole pages: 5000 bytes become 8192. The next block then starts at the next multiple of 64
    // KiB from this one, so 8192 bytes move next_block by 0x10000 and 73728 bytes by 0x20000.
    const std::size_t rounded = (size + PAGE - 1) / PAGE * PAGE;
    const std::uintptr_t at = DESK.next_block;
    DESK.next_block += (rounded + 0xFFFF) / 0x10000 * 0x10000;
    DESK.blocks[at] = std::vector<unsigned char>(rounded, 0);
    return reinterpret_cast<void*>(at);
}

BOOL VirtualFreeEx(HANDLE process, void* address, SIZE_T size, DWORD free_type) {
    const auto rights = explorer_rights(process);
    std::lock_guard lock(DESK_MUTEX);
    if (!rights || !(*rights & PROCESS_VM_OPERATION)) {
        on_linux::set_last_error(rights ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE);
        return 0;
    }
    // The erase comes last, so a wrong type or size frees nothing. The address must be the exact
    // start of a block; freeing it a second time finds none and fails.
    if (free_type != MEM_RELEASE || size != 0 || !DESK.blocks.erase(reinterpret_cast<std::uintptr_t>(address))) {
        on_linux::set_last_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return 1;
}

BOOL ReadProcessMemory(HANDLE process, const void* base, void* buffer, SIZE_T size, SIZE_T* done) {
    const auto rights = explorer_rights(process);
    std::lock_guard lock(DESK_MUTEX);
    // Zeroed before the checks, so each failure below reports no bytes copied.
    if (done) *done = 0;
    if (!rights || !(*rights & PROCESS_VM_READ)) {
        on_linux::set_last_error(rights ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE);
        return 0;
    }
    // Serves for one read, and is tested after the rights, so a refused handle does not use it up.
    if (DESK.fail_next_read) {
        DESK.fail_next_read = false;
        on_linux::set_last_error(299);   // ERROR_PARTIAL_COPY
        return 0;
    }
    if (!remote_read(DESK, reinterpret_cast<std::uintptr_t>(base), buffer, size)) {
        on_linux::set_last_error(299);
        return 0;
    }
    if (done) *done = size;
    return 1;
}

BOOL WriteProcessMemory(HANDLE process, void* base, const void* buffer, SIZE_T size, SIZE_T* done) {
    const auto rights = explorer_rights(process);
    std::lock_guard lock(DESK_MUTEX);
    if (done) *done = 0;
    if (!rights || !(*rights & PROCESS_VM_WRITE)) {
        on_linux::set_last_error(rights ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!remote_write(DESK, reinterpret_cast<std::uintptr_t>(base), buffer, size)) {
        on_linux::set_last_error(299);
        return 0;
    }
    if (done) *done = size;
    return 1;
}

}  // namespace win
