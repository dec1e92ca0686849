// The system information of the Linux backend.
//
// On a plain run the calls read this machine: the processor's idle share
// (idle + iowait) from /proc/stat, MemTotal and MemAvailable from
// /proc/meminfo, the interfaces of /proc/net/dev but the loopback (whose
// traffic is the program's own), and as drives the block-device mounts of
// /proc/self/mountinfo (below), sized by statvfs, labelled from
// /dev/disk/by-label, removable as /sys/block says.
//
// A fixture's "system" section, or system_load, puts a model in its place:
//
//   "system": {
//     "idle": [95, 40, "nan", ...],      // idle share (%) of each sample after the first;
//                                        // the last one repeats; [] or absent: no value
//     "memory": {"total": N, "available": N} | "fail",
//     "volumes": [{"root": "E:\\", "label": "CLE", "type": "removable" | "fixed" | "remote" |
//                  "cdrom" | "ramdisk", "total": N, "free": N, "readable": true}],
//     "interfaces": [{"alias": "Ethernet", "in": N, "out": N}]
//   }
//
// A volume that is not "readable" fails GetDiskFreeSpaceExW; "memory": "fail"
// fails GlobalMemoryStatusEx (ERROR_ACCESS_DENIED).
#pragma once

#include "../../../base/json.h"

#include <string>
#include <vector>

namespace win::on_linux {

// Replaces the model (null: back to this machine). Throws
// std::runtime_error on an ill-formed section.
void system_load(const json& section);

// What the calls saw: the samples taken (PdhCollectQueryData) since the start.
struct SystemRecord {
    unsigned long collects = 0;
};
SystemRecord system_record();

// A mount of the machine's mount table that counts as a drive.
struct BlockMount {
    std::string mount_point;   // decoded (\040 is a blank)
    std::string source;        // the device, such as /dev/sda1
    std::string device;        // major:minor
};

// The drives of a mountinfo text, in its order: mounts of a block device
// (a /dev/ source) with a disk file system — no pseudo, memory, overlay,
// image or network file systems —, one per device (its first mount, the
// device's root preferred), whose mount point is a folder.
std::vector<BlockMount> block_mounts(const std::string& mountinfo);

}  // namespace win::on_linux
