// The system statistics sampler on the Linux backend: its priming, the
// rates between calls, the processor load's bounds, the volumes it keeps, and
// the machine reader's choice of drives from a mount table.
#include "services/sys_stats.h"

#include "platform/win/linux/system_info.h"
#include "platform/win/fixture_env.h"

#include <sys/statvfs.h>

#include <fstream>
#include <sstream>

#include <cmath>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Fixture that runs the sampler on a hand-driven clock: tests load a machine model, move now_
// forward and read the result of sample(), so each rate can be checked against an exact interval.
// The sampler keeps state between calls, which is why it is reset before and after each test.
class SysStatsTest : public testenv::LinuxLayerTest {
protected:
    void SetUp() override {
        LinuxLayerTest::SetUp();
        commands::sys_stats_reset_for_tests();
        // The sleep function adds the requested time to now_ instead of waiting, so the sampler
        // sees its pause pass at once, and sleeps_ keeps each length for the tests to check.
        commands::sys_stats_set_clock({[this] { return now_; },
                                       [this](std::chrono::milliseconds d) {
                                           sleeps_.push_back(d);
                                           now_ += d;
                                       }});
    }
    void TearDown() override {
        // Both clock functions capture this fixture, so they have to be dropped before it is
        // destroyed.
        commands::sys_stats_set_clock({});
        commands::sys_stats_reset_for_tests();
        LinuxLayerTest::TearDown();
    }

    // Builds a whole machine model. Each key in `over` replaces the default's entire top-level
    // value, with no deeper merging, so {"memory", "fail"} takes the place of the total and
    // available pair. The defaults give a load of 100 - 75 = 25 and 8000 - 3000 = 5000 of used
    // memory.
    static json model(json over = json::object()) {
        json m = {{"idle", {75}},
                  {"memory", {{"total", 8'000}, {"available", 3'000}}},
                  {"volumes", json::array()},
                  {"interfaces", {{{"alias", "Ethernet"}, {"in", 1'000}, {"out", 500}}}}};
        for (const auto& [k, v] : over.items()) m[k] = v;
        return m;
    }
    // Gives just the "interfaces" key, meant to be passed to model(). The second interface stays
    // at zero, so the totals over both are equal to the first one's counters.
    static json net(std::uint64_t in, std::uint64_t out) {
        return {{"interfaces", {{{"alias", "Ethernet"}, {"in", in}, {"out", out}}, {{"alias", "Wi-Fi"}, {"in", 0}, {"out", 0}}}}};
    }
    // A gtest ASSERT cannot be used in a function that returns a value, so a failed call is
    // reported through EXPECT and the test carries on with whatever value came back.
    static json sample() {
        const auto r = commands::sys_stats_blocking();
        EXPECT_TRUE(r.ok) << r.error;
        return r.value;
    }

    // Starting well above the clock's origin leaves room for the test that moves time back by
    // three seconds.
    Clock::time_point now_ = Clock::time_point(1000s);
    std::vector<std::chrono::milliseconds> sleeps_;
};

TEST_F(SysStatsTest, OnlyTheFirstCallPrimesAndItsLoadCoversThePriming) {
    // Two idle values in turn: 75 must come out as the first call's load of 25 and 10 as the
    // second's 90, which shows that the priming sample uses up neither of them.
    win::on_linux::system_load(model({{"idle", {75, 10}}}));
    // The counter may already have a value here, so the check below compares against this starting
    // point.
    const auto collects = win::on_linux::system_record().collects;
    const json first = sample();
    EXPECT_EQ(sleeps_, (std::vector<std::chrono::milliseconds>{260ms}));
    EXPECT_EQ(win::on_linux::system_record().collects, collects + 2);   // the priming sample, then the call's
    EXPECT_FLOAT_EQ(first["cpu"].get<float>(), 25.0f);
    // The model's counter stands at 1000, but it does not move between the priming sample and the
    // call's own. The rate comes from the difference, hence zero.
    EXPECT_EQ(first["net_down"], 0.0);
    EXPECT_EQ(first["mem_used"], 5'000u);
    EXPECT_EQ(first["mem_total"], 8'000u);
    // The keys are compared in sequence, so their order is part of what is checked: in
    // alphabetical order "disks" would come second.
    std::vector<std::string> keys;
    for (const auto& [k, v] : first.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"cpu", "mem_used", "mem_total", "disks", "net_down", "net_up"}));

    // The sampler is primed by now, so the second call must add no sleep and measure from the
    // first call.
    now_ += 2s;
    const json second = sample();
    EXPECT_EQ(sleeps_.size(), 1u);
    EXPECT_FLOAT_EQ(second["cpu"].get<float>(), 90.0f);
}

// Each row adds 2000 bytes in and 500 out. Over 2 s that gives 1000 and 250 per second. At 50 ms
// the divisor is raised to 0.2 s, giving 2000 / 0.2 = 10000 and 500 / 0.2 = 2500, and a clock that
// went backwards gets the same floor instead of a negative rate.
TEST_F(SysStatsTest, RatesDivideByTheTimeSinceThePreviousCallFlooredAtAFifthOfASecond) {
    struct Row {
        const char* what;
        std::chrono::milliseconds step;
        double down, up;
    };
    const Row rows[] = {
        {"two seconds", 2000ms, 1'000.0, 250.0},
        {"50 ms apart", 50ms, 10'000.0, 2'500.0},
        {"clock gone back", -3000ms, 10'000.0, 2'500.0},
    };
    win::on_linux::system_load(model(net(0, 0)));
    // Primes the sampler with both counters at zero, so that the first row's difference is exactly
    // what it adds.
    sample();
    std::uint64_t in = 0, out = 0;
    for (const auto& row : rows) {
        // The model holds running totals, as a network interface does, so the amounts pile up from
        // row to row.
        SCOPED_TRACE(row.what);
        in += 2'000;
        out += 500;
        win::on_linux::system_load(model(net(in, out)));
        now_ += row.step;
        const json s = sample();
        EXPECT_DOUBLE_EQ(s["net_down"].get<double>(), row.down);
        EXPECT_DOUBLE_EQ(s["net_up"].get<double>(), row.up);
    }
}

// Received bytes fall from 50000 to 10000, which must read as zero and not as a negative or
// wrapped-around rate. The sent side, 9400 - 9000 over one second, still gives 400. The next call
// counts from 10000, so 12000 gives 2000.
TEST_F(SysStatsTest, ADroppingCounterGivesNoRateAndTheNextDeltaStartsFromItsNewValue) {
    win::on_linux::system_load(model(net(50'000, 9'000)));
    sample();
    win::on_linux::system_load(model(net(10'000, 9'400)));   // an interface went away
    now_ += 1s;
    json s = sample();
    EXPECT_EQ(s["net_down"], 0.0);
    EXPECT_DOUBLE_EQ(s["net_up"].get<double>(), 400.0);
    win::on_linux::system_load(model(net(12'000, 9'400)));
    now_ += 1s;
    s = sample();
    EXPECT_DOUBLE_EQ(s["net_down"].get<double>(), 2'000.0);
}

// The load is 100 minus the idle share, held between 0 and 100: idle 130 would give -30 and
// becomes 0, idle -5 would give 105 and becomes 100. A value that is missing or not a number
// repeats the previous load, or gives 0 when there is none yet.
TEST_F(SysStatsTest, TheLoadIsAlwaysANumberFromZeroToAHundred) {
    struct Row {
        const char* what;
        json idle;
        std::vector<float> loads;   // of successive calls
    };
    const Row rows[] = {
        {"no value yet", json::array(), {0, 0}},
        {"not a number at first", {"nan", 20}, {0, 80}},
        {"not a number later keeps the previous", {20, "nan"}, {80, 80}},
        {"idle above 100", {130}, {0}},
        {"idle below 0", {-5}, {100}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row needs a sampler without a past, or the load of the row before would be the
        // "previous" value that an unusable reading falls back on.
        commands::sys_stats_reset_for_tests();
        win::on_linux::system_load(model({{"idle", row.idle}}));
        for (float want : row.loads) {
            now_ += 2s;
            const json s = sample();
            ASSERT_TRUE(s["cpu"].is_number());
            EXPECT_FLOAT_EQ(s["cpu"].get<float>(), want);
        }
    }
}

// D: goes out for its zero size and F: because it is marked unreadable, although it has a size. E:
// has no label and gets an empty name. G: claims 20 free out of 16, which is cut down to 16.
TEST_F(SysStatsTest, VolumesOfSizeZeroOrUnreadableAreLeftOutTheOthersKeepTheirOrder) {
    const json volumes = {
        {{"root", "C:\\"}, {"label", "Système"}, {"type", "fixed"}, {"total", 500}, {"free", 120}},
        {{"root", "D:\\"}, {"type", "cdrom"}, {"total", 0}, {"free", 0}},
        {{"root", "E:\\"}, {"type", "removable"}, {"total", 64}, {"free", 60}},
        {{"root", "F:\\"}, {"type", "removable"}, {"total", 32}, {"free", 1}, {"readable", false}},
        {{"root", "G:\\"}, {"label", "Photos"}, {"type", "removable"}, {"total", 16}, {"free", 20}},
    };
    win::on_linux::system_load(model({{"volumes", volumes}}));
    const json disks = sample()["disks"];
    const json want = {
        {{"name", "Système"}, {"mount", "C:\\"}, {"total", 500}, {"free", 120}, {"removable", false}},
        {{"name", ""}, {"mount", "E:\\"}, {"total", 64}, {"free", 60}, {"removable", true}},
        {{"name", "Photos"}, {"mount", "G:\\"}, {"total", 16}, {"free", 16}, {"removable", true}},
    };
    // Comparing the texts also checks the order of the drives and of the keys within each one.
    EXPECT_EQ(disks.dump(), want.dump());
}

// A failed reading must not stick: once the model can be read again, the very next call has to
// answer with its values.
TEST_F(SysStatsTest, AFailingSampleIsTheCommandsFailureAndTheNextOneAnswers) {
    win::on_linux::system_load(model({{"memory", "fail"}}));
    const auto failed = commands::sys_stats();
    ASSERT_FALSE(failed.ok);
    EXPECT_EQ(failed.error, "mémoire du système illisible (erreur 5)");
    win::on_linux::system_load(model());
    const auto ok = commands::sys_stats();
    ASSERT_TRUE(ok.ok) << ok.error;
    EXPECT_EQ(ok.value["mem_total"], 8'000u);
}

TEST_F(SysStatsTest, WithoutAModelTheMachineItselfIsRead) {
    // Drops the fixture's clock, whose sleep takes no time: the machine's own counters need a real
    // pause between two samples.
    commands::sys_stats_set_clock({});
    const json s = sample();
    const float cpu = s["cpu"].get<float>();
    EXPECT_TRUE(std::isfinite(cpu) && cpu >= 0 && cpu <= 100);
    EXPECT_GT(s["mem_total"].get<std::uint64_t>(), 0u);
    EXPECT_LE(s["mem_used"].get<std::uint64_t>(), s["mem_total"].get<std::uint64_t>());
    // The drives are the mount table's block-device folders, those of a size.
    std::ifstream in("/proc/self/mountinfo");
    std::stringstream table;
    table << in.rdbuf();
    std::vector<std::string> want, got;
    // The expected list comes from the same mount reader applied to the live table, so the test
    // fits whatever machine it runs on. What it checks is the sampler's filtering by size and that
    // the table's order is kept.
    for (const auto& m : win::on_linux::block_mounts(table.str())) {
        struct statvfs st {};
        // A folder that cannot be queried, or that has no blocks, is expected to be missing from
        // the sampler's list as well.
        if (statvfs(m.mount_point.c_str(), &st) == 0 && st.f_blocks > 0) want.push_back(m.mount_point);
    }
    for (const auto& d : s["disks"]) {
        EXPECT_GT(d["total"].get<std::uint64_t>(), 0u);
        got.push_back(d["mount"].get<std::string>());
    }
    EXPECT_EQ(got, want);
    EXPECT_GE(s["net_down"].get<double>(), 0.0);
}

// Two mounts are kept: the root, and the folder showing the whole of device 8:17. The row for /tmp
// names that device first but shows its subfolder /photos, so it must not use up the device's
// single place. The /srv row is likewise a part of 254:0.
TEST(SystemMountTable, OnlyBlockDeviceFoldersCountOncePerDevice) {
    testenv::TempDir dir;
    const std::string spaced = dir.str() + "/Ma cl\xC3\xA9";
    // The folder and the file have to exist on disk, since the table's text does not say which of
    // the two a mount point is. The row mounted on the file must be dropped.
    std::filesystem::create_directory(spaced);
    const std::string file = dir.str() + "/un-fichier";
    testenv::write_file(file, "x");
    // The kernel writes a space in a mount point as the octal escape \040, so the reader has to
    // decode it before the path can be found.
    const std::string escaped = dir.str() + "/Ma\\040cl\xC3\xA9";
    const std::string text =
        std::string("22 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
        "23 22 0:21 / /proc rw - proc proc rw\n"
        "24 22 0:24 / /dev/shm rw - tmpfs tmpfs rw\n"
        "25 22 0:30 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw\n"
        "26 22 0:40 / /var/lib/docker/x rw - overlay overlay rw,lowerdir=/a\n"
        "27 22 7:0 / /snap/core rw - squashfs /dev/loop0 ro\n"
        "28 22 0:50 / /mnt/nas rw - nfs4 server:/export rw\n"
        "29 22 8:17 /photos /tmp rw - vfat /dev/sdb1 rw\n") +
        "30 22 8:17 / " + escaped + " rw - vfat /dev/sdb1 rw\n" +
        "31 22 254:0 /home /srv rw - ext4 /dev/vda rw\n"
        "32 22 8:33 / " + file + " rw - ext4 /dev/sdc1 rw\n"
        "33 22 0:55 / /media/cifs rw - cifs //srv/share rw\n"
        "garbage line\n";
    const auto mounts = win::on_linux::block_mounts(text);
    std::vector<std::string> got;
    for (const auto& m : mounts) got.push_back(m.mount_point + " " + m.source + " " + m.device);
    EXPECT_EQ(got, (std::vector<std::string>{"/ /dev/vda 254:0", spaced + " /dev/sdb1 8:17"}));
}

}  // namespace
