// The system information calls are the system's own; the layer's records
// carry only the fields the program reads, copied from the system's.
#include "../system_info.h"

#include "win32.h"

// The interface table's types need the socket headers' address types first.
#include <winsock2.h>
#include <ws2ipdef.h>
#include <iphlpapi.h>
#include <netioapi.h>
#include <pdh.h>

#include <algorithm>

namespace win {

// The handle goes through a local of the system's type. It starts null and is copied out whatever
// the status, so the caller must check the status before using it.
PDH_STATUS PdhOpenQueryW(const WCHAR* source, std::uintptr_t user_data, PDH_HQUERY* query) {
    ::PDH_HQUERY q = nullptr;
    const auto status = ::PdhOpenQueryW(reinterpret_cast<const wchar_t*>(source), user_data, &q);
    if (query) *query = reinterpret_cast<PDH_HQUERY>(q);
    return status;
}

// The path uses the English counter names, which work whatever the display language of Windows.
// The counter belongs to the query and ends with PdhCloseQuery.
PDH_STATUS PdhAddEnglishCounterW(PDH_HQUERY query, const WCHAR* path, std::uintptr_t user_data,
                                 PDH_HCOUNTER* counter) {
    ::PDH_HCOUNTER c = nullptr;
    const auto status = ::PdhAddEnglishCounterW(reinterpret_cast<::PDH_HQUERY>(query),
                                                reinterpret_cast<const wchar_t*>(path), user_data, &c);
    if (counter) *counter = reinterpret_cast<PDH_HCOUNTER>(c);
    return status;
}

// Takes one sample of every counter in the query. A rate counter needs two samples before it can
// be formatted.
PDH_STATUS PdhCollectQueryData(PDH_HQUERY query) { return ::PdhCollectQueryData(reinterpret_cast<::PDH_HQUERY>(query)); }

PDH_STATUS PdhGetFormattedCounterValue(PDH_HCOUNTER counter, DWORD format, DWORD* type, PDH_FMT_COUNTERVALUE* value) {
    ::PDH_FMT_COUNTERVALUE v{};
    ::DWORD t = 0;
    const auto status = ::PdhGetFormattedCounterValue(reinterpret_cast<::PDH_HCOUNTER>(counter), format, &t, &v);
    if (type) *type = t;
    if (value) {
        // Only the double member of the system's union is carried over, so the format passed in
        // must ask for a double. On failure the status tells, and the record is overwritten all
        // the same.
        value->CStatus = v.CStatus;
        value->doubleValue = v.doubleValue;
    }
    return status;
}

PDH_STATUS PdhCloseQuery(PDH_HQUERY query) { return ::PdhCloseQuery(reinterpret_cast<::PDH_HQUERY>(query)); }

BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status) {
    if (!status) return 0;
    ::MEMORYSTATUSEX m{};
    // The system rejects the record unless its length is filled in beforehand.
    m.dwLength = sizeof(m);
    if (!::GlobalMemoryStatusEx(&m)) return 0;
    status->dwMemoryLoad = m.dwMemoryLoad;
    status->ullTotalPhys = m.ullTotalPhys;
    status->ullAvailPhys = m.ullAvailPhys;
    return 1;
}

// The size is in characters, not bytes. Each root ends with a NUL and one more closes the list:
// "C:\" and "D:\" take 4 + 4 units plus the last NUL.
DWORD GetLogicalDriveStringsW(DWORD units, WCHAR* buffer) {
    return ::GetLogicalDriveStringsW(units, reinterpret_cast<wchar_t*>(buffer));
}

UINT GetDriveTypeW(const WCHAR* root) { return ::GetDriveTypeW(reinterpret_cast<const wchar_t*>(root)); }

// Only the volume's name is asked for; the serial number, flags and file system name are declined
// with nulls.
BOOL GetVolumeInformationW(const WCHAR* root, WCHAR* name, DWORD name_units) {
    return ::GetVolumeInformationW(reinterpret_cast<const wchar_t*>(root), reinterpret_cast<wchar_t*>(name), name_units,
                                   nullptr, nullptr, nullptr, nullptr, 0);
}

BOOL GetDiskFreeSpaceExW(const WCHAR* root, std::uint64_t* free_to_caller, std::uint64_t* total,
                         std::uint64_t* total_free) {
    ::ULARGE_INTEGER a{}, t{}, f{};
    // On failure the caller's numbers are left untouched. On success each is optional and a null
    // pointer is skipped.
    if (!::GetDiskFreeSpaceExW(reinterpret_cast<const wchar_t*>(root), &a, &t, &f)) return 0;
    if (free_to_caller) *free_to_caller = a.QuadPart;
    if (total) *total = t.QuadPart;
    if (total_free) *total_free = f.QuadPart;
    return 1;
}

// Builds the layer's own copy of the interface table and frees the system's before returning. The
// caller must release the copy with this namespace's FreeMibTable, since it comes from new and not
// from the system. On failure *table is not written.
DWORD GetIfTable2(MIB_IF_TABLE2** table) {
    if (!table) return ERROR_INVALID_PARAMETER;
    ::PMIB_IF_TABLE2 sys = nullptr;
    const auto status = ::GetIfTable2(&sys);
    if (status != NO_ERROR) return status;
    auto* t = new MIB_IF_TABLE2;
    t->NumEntries = sys->NumEntries;
    // The spare row keeps the array non-empty when there are no interfaces; NumEntries does not
    // count it.
    t->Table = new MIB_IF_ROW2[sys->NumEntries + 1];
    for (ULONG i = 0; i < sys->NumEntries; ++i) {
        const auto& s = sys->Table[i];
        auto& r = t->Table[i];
        r.InterfaceIndex = s.InterfaceIndex;
        std::copy(std::begin(s.Alias), std::end(s.Alias), r.Alias);
        // Ends the name even if the copied text filled the whole array.
        r.Alias[256] = 0;
        r.Type = s.Type;
        r.InOctets = s.InOctets;
        r.OutOctets = s.OutOctets;
    }
    ::FreeMibTable(sys);
    *table = t;
    return 0;
}

// Takes only tables made by GetIfTable2 above. The rows go first, as their pointer lives in the
// record; null is ignored.
void FreeMibTable(void* table) {
    auto* t = static_cast<MIB_IF_TABLE2*>(table);
    if (!t) return;
    delete[] t->Table;
    delete t;
}

}  // namespace win
