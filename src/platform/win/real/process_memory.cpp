// The remote-memory calls are the system's own: the layer's declarations take
// the same arguments, so each call goes straight through. The layer's header
// comes first: the system's headers define the same names as macros.
#include "../process_memory.h"

namespace {

constexpr win::DWORD LAYER_VM_OPERATION = win::PROCESS_VM_OPERATION;
constexpr win::DWORD LAYER_VM_READ = win::PROCESS_VM_READ;
constexpr win::DWORD LAYER_VM_WRITE = win::PROCESS_VM_WRITE;
constexpr win::DWORD LAYER_MEM_COMMIT = win::MEM_COMMIT;
constexpr win::DWORD LAYER_MEM_RESERVE = win::MEM_RESERVE;
constexpr win::DWORD LAYER_MEM_RELEASE = win::MEM_RELEASE;
constexpr win::DWORD LAYER_PAGE_READWRITE = win::PAGE_READWRITE;

}  // namespace

#include "win32.h"

static_assert(LAYER_VM_OPERATION == PROCESS_VM_OPERATION && LAYER_VM_READ == PROCESS_VM_READ &&
                  LAYER_VM_WRITE == PROCESS_VM_WRITE,
              "the rights' documented values");
static_assert(LAYER_MEM_COMMIT == MEM_COMMIT && LAYER_MEM_RESERVE == MEM_RESERVE && LAYER_MEM_RELEASE == MEM_RELEASE &&
                  LAYER_PAGE_READWRITE == PAGE_READWRITE,
              "the allocation flags' documented values");
static_assert(sizeof(win::SIZE_T) == sizeof(::SIZE_T), "the system's sizes");

namespace win {

void* VirtualAllocEx(HANDLE process, void* address, SIZE_T size, DWORD allocation_type, DWORD protect) {
    return ::VirtualAllocEx(reinterpret_cast<::HANDLE>(process), address, size, allocation_type, protect);
}

BOOL VirtualFreeEx(HANDLE process, void* address, SIZE_T size, DWORD free_type) {
    return ::VirtualFreeEx(reinterpret_cast<::HANDLE>(process), address, size, free_type);
}

BOOL ReadProcessMemory(HANDLE process, const void* base, void* buffer, SIZE_T size, SIZE_T* done) {
    return ::ReadProcessMemory(reinterpret_cast<::HANDLE>(process), base, buffer, size, done);
}

BOOL WriteProcessMemory(HANDLE process, void* base, const void* buffer, SIZE_T size, SIZE_T* done) {
    return ::WriteProcessMemory(reinterpret_cast<::HANDLE>(process), base, buffer, size, done);
}

}  // namespace win
