// The feed's updater against a loopback HTTPS server with a throw-away CA:
// the texts a check answers for each way the server can fail, then the
// install of a signed package into a copied executable, and every refusal
// that must leave that executable whole.
#include "base/json.h"
#include "platform/updater/feed_updater.h"
#include "platform/updater/fixtures.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

// FeedServer prepares certificates, a signing key and a Node server once for its suite. Its tests
// write manifests and packages into the served www folder, point settings() at a manifest and call
// check(), then download_and_install() on the same updater object, since an install is accepted
// only for a release that object has found. ProgramFolder supplies a disposable executable as the
// target and can confirm that a refusal left it alone. Files in www stay there from one test to
// the next.
extern char** environ;

using namespace update_fixtures;
namespace fs = std::filesystem;

namespace {

// The state is static because gtest builds a new fixture object for each test, while the server
// and keys have to last for the whole suite.
class FeedServer : public ::testing::Test {
protected:
    static inline std::unique_ptr<TempDir> dir;
    static inline std::unique_ptr<SigningKey> key;
    // -1 means no server was started. TearDownTestSuite tests for it because kill with pid -1
    // would signal every process the user may signal.
    static inline pid_t server = -1;
    static inline int port = 0;

    static fs::path at(const std::string& name) { return dir->path / name; }

    static void SetUpTestSuite() {
        dir = std::make_unique<TempDir>();
        key = std::make_unique<SigningKey>(dir->path, "feed");
        const std::string d = dir->path.string();
        // The name serves both as the certificate's common name and as the file stem. -nodes
        // leaves the key unencrypted, so openssl does not stop to ask for a passphrase. Paths sit
        // in single quotes, so the folder path must not contain one.
        auto gen_ca = [&](const std::string& name) {
            sh("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=" + name + " -keyout '" + d + "/" + name +
               ".key' -out '" + d + "/" + name + ".pem'");
        };
        gen_ca("ca");
        // This authority signs nothing; one failure case trusts it instead of "ca" to make
        // verification fail.
        gen_ca("other-ca");
        // Clients connect to an IP address, so the certificate must list that address as a subject
        // alternative name. The extension is supplied when the request is signed, through
        // -extfile.
        write_file(at("san.ext"), "subjectAltName=IP:127.0.0.1\n");
        sh("openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout '" + d + "/srv.key' -out '" + d +
           "/srv.csr'");
        sh("openssl x509 -req -days 1 -in '" + d + "/srv.csr' -CA '" + d + "/ca.pem' -CAkey '" + d +
           "/ca.key' -CAcreateserial -extfile '" + d + "/san.ext' -out '" + d + "/srv.pem'");
        fs::create_directory(at("www"));

        // The pipe carries the child's standard output back here, where the server prints its port
        // as the first line.
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        const std::string script = (fs::path(__FILE__).parent_path() / "feed_server.mjs").string();
        // Named strings keep the text alive, as argv holds only bare pointers into them.
        const std::string k = at("srv.key"), c = at("srv.pem"), root = at("www");
        const char* argv[] = {"node", script.c_str(), k.c_str(), c.c_str(), root.c_str(), nullptr};
        ASSERT_EQ(posix_spawnp(&server, "node", &fa, nullptr, const_cast<char**>(argv), environ), 0);
        posix_spawn_file_actions_destroy(&fa);
        ::close(out[1]);
        // Our copy of the write end is closed by now, so a server that dies early gives end of
        // file instead of blocking the read. The line then stays empty, atoi yields 0 and the
        // assertion on the port fails.
        std::string line;
        char ch;
        while (::read(out[0], &ch, 1) == 1 && ch != '\n') line += ch;
        ::close(out[0]);
        port = std::atoi(line.c_str());
        ASSERT_GT(port, 0) << "the feed server did not start";
    }

    static void TearDownTestSuite() {
        if (server > 0) {
            ::kill(server, SIGTERM);
            ::waitpid(server, nullptr, 0);
        }
        // Released in the reverse order of setup, so the folder outlives the key made in it.
        key.reset();
        dir.reset();
    }

    static std::string url(const std::string& path) { return "https://127.0.0.1:" + std::to_string(port) + path; }

    // A manifest in the server's folder offering `version` with that package address and signature.
    static void manifest(const std::string& name, const std::string& version, const std::string& package_url,
                         const std::string& signature) {
        json m = {{"version", version},
                  {"notes", "Des nouveautés."},
                  {"pub_date", "2026-12-01T10:00:00Z"},
                  {"platforms", {{"linux-x86_64", {{"url", package_url}, {"signature", signature}}}}}};
        write_file(at("www") / name, m.dump());
    }

    // Defaults for a check against the test server; exe may stay empty when nothing is to be
    // installed. The running version 0.5.9 sits just below the 0.6.0 that most manifests offer.
    static updater::FeedSettings settings(const std::string& endpoint, const fs::path& exe = {}) {
        updater::FeedSettings s;
        s.endpoint = endpoint;
        s.public_key = key->public_base64;
        s.ca_file = at("ca.pem").string();
        s.running_version = "0.5.9";
        s.exe_path = exe.string();
        // Short limits keep the cases built on /hang and /slow from holding up the suite.
        s.manifest.total_timeout_s = 3;
        s.package.low_speed_time_s = 2;
        return s;
    }

    // A string in the result is an error text; the other alternative is an optional release. "(no
    // error)" covers both a found release and none, and it satisfies no row of the failure table.
    static std::string check_error(updater::FeedSettings s) {
        auto r = updater::make_feed_updater(std::move(s))->check();
        return std::holds_alternative<std::string>(r) ? std::get<std::string>(r) : "(no error)";
    }
};

// A program folder of its own holding a copy of an executable.
struct ProgramFolder {
    // Must stay declared before exe, whose initialiser reads dir.path.
    TempDir dir;
    fs::path exe;
    std::string original;
    ProgramFolder() : exe(dir.path / "ombrelune") {
        fs::copy_file("/bin/true", exe);
        original = read_file(exe);
    }
    // Directory order is unspecified, which does no harm while callers compare against a single
    // name.
    std::vector<std::string> entries() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir.path)) out.push_back(e.path().filename().string());
        return out;
    }
    // The executable untouched and nothing staged beside it.
    void expect_whole() const {
        EXPECT_EQ(read_file(exe), original);
        EXPECT_EQ(entries(), std::vector<std::string>{"ombrelune"});
    }
};

}  // namespace

TEST_F(FeedServer, ACheckAnswersTheTextOfEachFailure) {
    // The signature need not be genuine here: check() accepts a manifest carrying this one, and
    // signatures are only judged at install.
    manifest("manifest.json", "0.6.0", url("/files/package"), "c2ln");
    write_file(at("www") / "not-json.json", "{\"version\": ");
    write_file(at("www") / "no-entry.json",
               json{{"version", "0.6.0"}, {"notes", ""}, {"pub_date", ""}, {"platforms", json::object()}}.dump());
    manifest("plain-http.json", "0.6.0", "http://127.0.0.1/package", "c2ln");
    manifest("not-a-version.json", "six", url("/files/package"), "c2ln");

    // The server's certificate comes from "ca", so trusting only "other-ca" must break the TLS
    // handshake.
    auto other_ca = settings(url("/files/manifest.json"));
    other_ca.ca_file = at("other-ca.pem").string();
    struct Case {
        const char* what;
        updater::FeedSettings s;
        // The error must begin with starts and contain holds; an empty string in either matches
        // any text.
        const char* starts;
        const char* holds;
    };
    // Transport failures and HTTP statuses keep their own wording, while an oversize body and
    // every kind of unusable manifest share one message.
    const Case cases[] = {
        {"404", settings(url("/files/missing.json")), "HTTP 404", ""},
        {"server error", settings(url("/status/503")), "HTTP 503", ""},
        {"redirect to http", settings(url("/redirect-http")), "error sending request: ", "http"},
        {"hang", settings(url("/hang")), "error sending request: ", "timed out"},
        {"certificate of another CA", other_ca, "error sending request: ", "certificate"},
        {"oversize body", settings(url("/big")), "", "valid release JSON"},
        {"bad JSON", settings(url("/files/not-json.json")), "", "valid release JSON"},
        {"no platform entry", settings(url("/files/no-entry.json")), "", "valid release JSON"},
        {"package not https", settings(url("/files/plain-http.json")), "", "valid release JSON"},
        {"version not a version", settings(url("/files/not-a-version.json")), "", "valid release JSON"},
        {"feed not https", settings("http://127.0.0.1:" + std::to_string(port) + "/files/manifest.json"),
         "error sending request: ", ""},
    };
    for (const auto& c : cases) {
        const std::string err = check_error(c.s);
        // rfind with position 0 can only match at the start, which makes it a prefix test.
        EXPECT_EQ(err.rfind(c.starts, 0), 0u) << c.what << ": " << err;
        EXPECT_NE(err.find(c.holds), std::string::npos) << c.what << ": " << err;
    }
}

TEST(PlaceholderFeed, IsAnsweredAsNoServerWithoutReachingTheNetwork) {
    struct Case {
        std::string endpoint;
        bool placeholder;
    };
    // The host's last label decides, ignoring case, a trailing dot, a user part and a port.
    // "updates.notinvalid" shows that the whole label must match, and "invalid.example.org" that
    // it must come last. An empty address or an empty host counts as a placeholder too. The
    // .invalid domain is reserved and never resolves.
    const Case cases[] = {
        {"https://updates.ombrelune.invalid/nusk/latest.json", true},
        {"https://UPDATES.Ombrelune.INVALID./nusk/latest.json", true},
        {"https://invalid:8443/nusk/latest.json", true},
        {"https://user@feed.invalid/nusk/latest.json", true},
        {"", true},
        {"https:///nusk/latest.json", true},
        {"https://updates.example.org/nusk/latest.json", false},
        {"https://invalid.example.org/nusk/latest.json", false},
        {"https://updates.notinvalid/nusk/latest.json", false},
        {"https://127.0.0.1:8443/nusk/latest.json", false},
    };
    for (const auto& c : cases) EXPECT_EQ(updater::is_placeholder_feed(c.endpoint), c.placeholder) << c.endpoint;

    // Answered at once: the address would not even need to be parsed by the transport.
    updater::FeedSettings s;
    s.endpoint = "https://updates.ombrelune.invalid/nusk/latest.json";
    s.running_version = "0.5.9";
    auto up = updater::make_feed_updater(s);
    auto r = up->check();
    // Stops the test before std::get, which would throw on the other alternative.
    ASSERT_TRUE(std::holds_alternative<std::string>(r));
    EXPECT_EQ(std::get<std::string>(r),
              "aucun serveur de mises à jour configuré (https://updates.ombrelune.invalid/nusk/latest.json)");
    // Nothing was found, so nothing can be installed.
    EXPECT_NE(up->download_and_install("0.6.0"), std::nullopt);
}

TEST_F(FeedServer, ACheckFindsOnlyAVersionAboveTheRunningOne) {
    manifest("newer.json", "0.6.0", url("/files/package"), "c2ln");
    // A version equal to the running one gives an empty optional, not an error.
    manifest("same.json", "0.5.9", url("/files/package"), "c2ln");
    auto found = updater::make_feed_updater(settings(url("/files/newer.json")))->check();
    // The streamed std::get runs only when the assertion fails, that is, when the result does hold
    // a string.
    ASSERT_TRUE(std::holds_alternative<std::optional<updater::Release>>(found)) << std::get<std::string>(found);
    const auto& release = std::get<std::optional<updater::Release>>(found);
    ASSERT_TRUE(release);
    EXPECT_EQ(release->version, "0.6.0");
    EXPECT_EQ(release->notes.value_or(""), "Des nouveautés.");
    EXPECT_EQ(release->date.value_or(""), "2026-12-01T10:00:00Z");

    auto none = updater::make_feed_updater(settings(url("/files/same.json")))->check();
    ASSERT_TRUE(std::holds_alternative<std::optional<updater::Release>>(none));
    EXPECT_FALSE(std::get<std::optional<updater::Release>>(none));
}

TEST_F(FeedServer, TheSignedPackageReplacesTheExecutable) {
    // A real executable whose bytes differ from the /bin/true copy, so the comparison after the
    // install shows which one is in place.
    const std::string package = read_file(OMBRELUNE_ARGS_PROBE);
    write_file(at("www") / "good-package", package);
    // The signature covers the bytes as served, so the package has to be written before it is
    // signed.
    manifest("good.json", "0.6.0", url("/files/good-package"), key->sign(at("www") / "good-package"));
    ProgramFolder prog;
    auto up = updater::make_feed_updater(settings(url("/files/good.json"), prog.exe));

    // Nothing to install before a check found it, nor at another version.
    EXPECT_NE(up->download_and_install("0.6.0").value_or(""), "");
    // The check must run on this same object, which remembers the release; 0.7.0 is still refused
    // afterwards because 0.6.0 was found.
    ASSERT_TRUE(std::holds_alternative<std::optional<updater::Release>>(up->check()));
    EXPECT_NE(up->download_and_install("0.7.0").value_or(""), "");
    prog.expect_whole();

    auto err = up->download_and_install("0.6.0");
    ASSERT_FALSE(err) << *err;
    EXPECT_EQ(read_file(prog.exe), package);
    EXPECT_EQ(prog.entries(), std::vector<std::string>{"ombrelune"});
    struct stat st {};
    ASSERT_EQ(::stat(prog.exe.c_str(), &st), 0);
    // The mask drops the file type but keeps the setuid, setgid and sticky bits, so the installed
    // file must have none of them.
    EXPECT_EQ(st.st_mode & 07777, 0755u);
}

TEST_F(FeedServer, ARefusedPackageLeavesTheExecutableWhole) {
    const std::string package = read_file(OMBRELUNE_ARGS_PROBE);
    write_file(at("www") / "signed", package);
    const std::string signature = key->sign(at("www") / "signed");
    std::string tampered = package;
    // Flipping one bit always changes the byte and keeps the length, so only the signature can
    // tell this package from the good one.
    tampered[package.size() / 2] ^= 0x40;
    write_file(at("www") / "tampered", tampered);
    write_file(at("www") / "script", "#!/bin/sh\necho hello\n");
    // The script is properly signed, so its refusal must come from its content and not from the
    // signature.
    const std::string script_signature = key->sign(at("www") / "script");
    manifest("tampered.json", "0.6.0", url("/files/tampered"), signature);
    manifest("not-elf.json", "0.6.0", url("/files/script"), script_signature);
    // "gone" is never written: the manifest itself loads and the 404 appears only at the download.
    manifest("missing.json", "0.6.0", url("/files/gone"), signature);
    manifest("slow.json", "0.6.0", url("/slow"), signature);

    struct Case {
        const char* manifest;
        const char* starts;
        // 0 keeps the default limit.
        std::size_t max_bytes;
    };
    // The last row offers the tampered package again under a 4096-byte limit and expects the size
    // message, so size is judged before the signature.
    const Case cases[] = {
        {"tampered.json", "Signature de la mise à jour refusée : ", 0},
        {"not-elf.json", "Installation impossible : ", 0},
        {"missing.json", "HTTP 404", 0},
        {"slow.json", "error sending request: ", 0},
        {"tampered.json", "Paquet de mise à jour trop volumineux", 4096},
    };
    for (const auto& c : cases) {
        // A fresh folder for each row, so one case cannot spoil the next.
        ProgramFolder prog;
        auto s = settings(url(std::string("/files/") + c.manifest), prog.exe);
        if (c.max_bytes) s.package.max_bytes = c.max_bytes;
        auto up = updater::make_feed_updater(std::move(s));
        ASSERT_TRUE(std::holds_alternative<std::optional<updater::Release>>(up->check())) << c.manifest;
        const std::string err = up->download_and_install("0.6.0").value_or("(installed)");
        EXPECT_EQ(err.rfind(c.starts, 0), 0u) << c.manifest << ": " << err;
        prog.expect_whole();
    }
}

// The folder of a system package: the user may not write there. Run as an
// unprivileged user (tests run as root, whom no mode stops).
TEST_F(FeedServer, AnUnwritableFolderFailsBeforeAnyChange) {
    const std::string package = read_file(OMBRELUNE_ARGS_PROBE);
    write_file(at("www") / "pkg-ro", package);
    manifest("ro.json", "0.6.0", url("/files/pkg-ro"), key->sign(at("www") / "pkg-ro"));
    ProgramFolder prog;
    // Lets the child enter and read the folder after it has dropped to another user.
    fs::permissions(prog.dir.path, fs::perms(0755));
    auto up = updater::make_feed_updater(settings(url("/files/ro.json"), prog.exe));
    // The check runs before the fork, so the child inherits an updater that already knows the
    // release.
    ASSERT_TRUE(std::holds_alternative<std::optional<updater::Release>>(up->check()));

    int answer[2];
    ASSERT_EQ(::pipe(answer), 0);
    // Giving up root cannot be undone, so it happens in a child process and the test itself keeps
    // its rights.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(answer[0]);
        // The group goes first, because after setuid the process may no longer change it. Exit
        // code 3 reports a failed drop to the parent.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        // For an ordinary user the child owns the folder and must take away its own write bit.
        // After a drop from root this chmod fails harmlessly, as root owns the folder and 0755
        // already denies others writing.
        if (::geteuid() != 0) ::chmod(prog.dir.path.c_str(), 0555);
        // The text travels through the pipe because the child's memory is separate. Leaving by
        // _exit skips destructors, so the child does not delete folders the parent still uses.
        const std::string err = up->download_and_install("0.6.0").value_or("(installed)");
        (void)!::write(answer[1], err.data(), err.size());
        ::_exit(0);
    }
    ::close(answer[1]);
    std::string err;
    char buf[256];
    // Reads until end of file, which comes only because the parent closed its write end. Reading
    // before waitpid also keeps the child from blocking on a full pipe.
    for (ssize_t n; (n = ::read(answer[0], buf, sizeof buf)) > 0;) err.append(buf, static_cast<std::size_t>(n));
    ::close(answer[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod(prog.dir.path.c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the unprivileged run failed";
    // 13 is EACCES on Linux.
    EXPECT_EQ(err, "Installation impossible : Permission denied (os error 13)");
    prog.expect_whole();
}
