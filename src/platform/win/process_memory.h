// Memory in another process's address space (VirtualAllocEx, VirtualFreeEx,
// ReadProcessMemory, WriteProcessMemory), as the system declares them. A
// handle from OpenProcess must carry PROCESS_VM_OPERATION to allocate and
// free, PROCESS_VM_READ to read, PROCESS_VM_WRITE to write.
//
// In real/: the system's headers define the MEM_ and PAGE_ names as macros,
// so this header comes before them.
#pragma once

#include "handles.h"

#include <cstddef>

namespace win {

using SIZE_T = std::size_t;

constexpr DWORD PROCESS_VM_OPERATION = 0x0008;
constexpr DWORD PROCESS_VM_READ = 0x0010;
constexpr DWORD PROCESS_VM_WRITE = 0x0020;

constexpr DWORD MEM_COMMIT = 0x00001000;
constexpr DWORD MEM_RESERVE = 0x00002000;
constexpr DWORD MEM_RELEASE = 0x00008000;
constexpr DWORD PAGE_READWRITE = 0x04;

// Reserves and commits size bytes in the process (at address, or where the
// system chooses when null); the block's address, or null on failure.
void* VirtualAllocEx(HANDLE process, void* address, SIZE_T size, DWORD allocation_type, DWORD protect);

// MEM_RELEASE with size 0 frees the whole block that VirtualAllocEx gave.
BOOL VirtualFreeEx(HANDLE process, void* address, SIZE_T size, DWORD free_type);

// Copies size bytes from the process's memory at base; done (when not null)
// receives the number copied. Fails, copying nothing, when any byte of the
// range is not committed.
BOOL ReadProcessMemory(HANDLE process, const void* base, void* buffer, SIZE_T size, SIZE_T* done);
BOOL WriteProcessMemory(HANDLE process, void* base, const void* buffer, SIZE_T size, SIZE_T* done);

}  // namespace win
