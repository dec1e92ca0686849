// What the system tells about itself: the performance counters (PDH) for the
// processor load, the physical memory, the logical drives with their types,
// labels and sizes, and the network interfaces' byte counters. Declared by us
// with the system's names and meanings; only the fields the program reads.
//
// linux/ reads this machine (/proc, the mount table, statvfs) or a fixture's
// model (linux/system_info.h); real/ calls the system.
#pragma once

#include "types.h"

#include <cstdint>

namespace win {

using LONG = std::int32_t;
using ULONG = std::uint32_t;
using ULONG64 = std::uint64_t;
using DWORDLONG = std::uint64_t;
using PDH_STATUS = LONG;

struct PDH_QUERY__;
struct PDH_COUNTER__;
using PDH_HQUERY = PDH_QUERY__*;
using PDH_HCOUNTER = PDH_COUNTER__*;

// The counter statuses and the one value format the program asks for.
constexpr PDH_STATUS ERROR_SUCCESS_PDH = 0;
constexpr PDH_STATUS PDH_CSTATUS_VALID_DATA = 0;
constexpr PDH_STATUS PDH_CSTATUS_NEW_DATA = 1;
constexpr PDH_STATUS PDH_CSTATUS_NO_COUNTER = static_cast<PDH_STATUS>(0xC0000BB9);
constexpr PDH_STATUS PDH_INVALID_HANDLE = static_cast<PDH_STATUS>(0xC0000BBC);
constexpr PDH_STATUS PDH_INVALID_DATA = static_cast<PDH_STATUS>(0xC0000BC6);
constexpr PDH_STATUS PDH_NO_DATA = static_cast<PDH_STATUS>(0x800007D5);
constexpr DWORD PDH_FMT_DOUBLE = 0x00000200;

struct PDH_FMT_COUNTERVALUE {
    DWORD CStatus = 0;
    double doubleValue = 0;
};

// Opens a query on this machine's counters (source: null for live data).
PDH_STATUS PdhOpenQueryW(const WCHAR* source, std::uintptr_t user_data, PDH_HQUERY* query);
// Adds a counter by its English path, such as "\Processor(_Total)\% Idle Time".
PDH_STATUS PdhAddEnglishCounterW(PDH_HQUERY query, const WCHAR* path, std::uintptr_t user_data,
                                 PDH_HCOUNTER* counter);
// Takes one sample of every counter of the query. A rate counter has a value
// once two samples were taken.
PDH_STATUS PdhCollectQueryData(PDH_HQUERY query);
// The counter's value between the last two samples.
PDH_STATUS PdhGetFormattedCounterValue(PDH_HCOUNTER counter, DWORD format, DWORD* type,
                                       PDH_FMT_COUNTERVALUE* value);
PDH_STATUS PdhCloseQuery(PDH_HQUERY query);

struct MEMORYSTATUSEX {
    DWORD dwLength = sizeof(MEMORYSTATUSEX);
    DWORD dwMemoryLoad = 0;
    DWORDLONG ullTotalPhys = 0;
    DWORDLONG ullAvailPhys = 0;
};
// Fills the physical memory's total and available bytes. Nonzero on success.
BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status);

// The drives' root paths ("C:\" on Windows), each followed by a zero unit and
// the list by one more, in a buffer of `units` WCHARs. Answers the units
// written without the last zero, the units needed when the buffer is too
// short, 0 on failure.
DWORD GetLogicalDriveStringsW(DWORD units, WCHAR* buffer);

constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_REMOTE = 4;
constexpr UINT DRIVE_CDROM = 5;
constexpr UINT DRIVE_RAMDISK = 6;
UINT GetDriveTypeW(const WCHAR* root);

// The volume's label into `name` (`name_units` WCHARs, zero-terminated).
// Nonzero on success. The other outputs the system offers are not asked for.
BOOL GetVolumeInformationW(const WCHAR* root, WCHAR* name, DWORD name_units);

// Bytes available to the caller, total bytes and total free bytes of the
// volume holding `root`. Nonzero on success.
BOOL GetDiskFreeSpaceExW(const WCHAR* root, std::uint64_t* free_to_caller, std::uint64_t* total,
                         std::uint64_t* total_free);

// One network interface and its cumulative byte counters.
struct MIB_IF_ROW2 {
    ULONG InterfaceIndex = 0;
    WCHAR Alias[257] = {};
    ULONG Type = 0;
    ULONG64 InOctets = 0;
    ULONG64 OutOctets = 0;
};
struct MIB_IF_TABLE2 {
    ULONG NumEntries = 0;
    MIB_IF_ROW2* Table = nullptr;
};
constexpr ULONG IF_TYPE_SOFTWARE_LOOPBACK = 24;

// The interfaces; the table is freed with FreeMibTable. 0 on success, else an error code.
DWORD GetIfTable2(MIB_IF_TABLE2** table);
void FreeMibTable(void* table);

}  // namespace win
