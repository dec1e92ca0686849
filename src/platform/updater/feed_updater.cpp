/*
 * Runs an update in two steps that share one remembered manifest. A check fetches the feed, parses
 * it and stores the manifest only when its version is above the running one; an install accepts
 * only the version stored there. The install then streams the package into a staged file, verifies
 * its signature and renames it over the executable, in that order. The mutex guards the remembered
 * manifest alone and is not held during network or disk work.
 */
#include "feed_updater.h"

#include "install.h"
#include "manifest.h"
#include "signature.h"
#include "version.h"

#include <mutex>

namespace updater {

std::string signature_failure_text(const std::string& why) {
    return "Signature de la mise à jour refusée : " + why;
}

bool is_placeholder_feed(const std::string& endpoint) {
    const auto scheme = endpoint.find("://");
    std::size_t at = scheme == std::string::npos ? 0 : scheme + 3;
    std::size_t end = endpoint.find_first_of("/?#", at);
    if (end == std::string::npos) end = endpoint.size();
    std::string host = endpoint.substr(at, end - at);
    if (const auto user = host.rfind('@'); user != std::string::npos) host.erase(0, user + 1);
    // A bracketed IPv6 host has colons of its own, so a host holding ']' is left uncut; it cannot
    // match the reserved name anyway.
    if (const auto port = host.rfind(':'); port != std::string::npos && host.find(']') == std::string::npos)
        host.erase(port);
    for (char& c : host) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    while (!host.empty() && host.back() == '.') host.pop_back();   // the root's dot
    if (host.empty()) return true;
    constexpr std::string_view RESERVED = ".invalid";
    // The suffix includes its dot, so "a.invalid" matches but "notinvalid" does not; the bare name
    // is compared separately.
    return host == RESERVED.substr(1) ||
           (host.size() > RESERVED.size() && host.compare(host.size() - RESERVED.size(), RESERVED.size(), RESERVED) == 0);
}

std::string no_server_text(const std::string& endpoint) {
    return "aucun serveur de mises à jour configuré (" + (endpoint.empty() ? std::string("aucune adresse") : endpoint) + ")";
}

namespace {

class FeedUpdater : public Updater {
public:
    explicit FeedUpdater(FeedSettings s) : s_(std::move(s)) {}

    std::variant<std::optional<Release>, std::string> check() override {
        // The build's placeholder is never asked: its name resolves nowhere,
        // or, on a resolver that answers anything, to a stranger's server.
        if (is_placeholder_feed(s_.endpoint)) return forget(no_server_text(s_.endpoint));
        std::string body;
        Transfer t = fetch(s_.endpoint, s_.manifest, s_.ca_file, [&](std::string_view piece) {
            body.append(piece);
            return true;
        });
        // fetch sets both too_large and error for an oversized body, so this test has to come
        // first to give the manifest text.
        if (t.too_large) return forget(invalid_manifest_text("body over 64 KiB"));
        if (t.error) return forget(*t.error);
        auto parsed = parse_manifest(body);
        if (auto* err = std::get_if<std::string>(&parsed)) return forget(*err);
        Manifest m = std::move(std::get<Manifest>(parsed));
        // The feed answered properly but has nothing newer: the remembered manifest is cleared,
        // the returned text is dropped, and the caller gets an empty optional, not a failure.
        if (!is_update(m.version, s_.running_version)) {
            forget("");
            return std::optional<Release>{};
        }
        // Copied before the manifest is moved into found_ below. When two checks overlap, the last
        // one to take the lock decides what is remembered.
        Release r{m.version, m.notes, m.pub_date};
        std::lock_guard lock(m_);
        found_ = std::move(m);
        return std::optional<Release>{std::move(r)};
    }

    std::optional<std::string> download_and_install(const std::string& version) override {
        std::optional<Manifest> found;
        {
            // Works on a copy, so a check running meanwhile can replace or clear found_ without
            // changing the package being installed.
            std::lock_guard lock(m_);
            found = found_;
        }
        if (!found || found->version != version)
            return "Aucune mise à jour en version " + version + " n'a été trouvée : cherche d'abord une mise à jour.";
        if (!is_update(found->version, s_.running_version))
            return "La version " + version + " n'est pas plus récente que la version " + s_.running_version + ".";
        // The key is checked before anything is downloaded or written.
        auto key = parse_public_key(s_.public_key);
        if (auto* err = std::get_if<std::string>(&key)) return signature_failure_text(*err);

        // From here the staged file belongs to this scope: each early return below destroys it,
        // which deletes the file.
        auto staged = StagedPackage::create_beside(s_.exe_path);
        if (auto* err = std::get_if<std::string>(&staged)) return *err;
        auto& pkg = *std::get<std::unique_ptr<StagedPackage>>(staged);
        std::optional<std::string> write_error;
        Transfer t = fetch(found->url, s_.package, s_.ca_file, [&](std::string_view piece) {
            write_error = pkg.write(piece);
            return !write_error;
        });
        // A failed write stops the transfer, and fetch then reports only a general error; testing
        // write_error first keeps the real disk reason.
        if (write_error) return write_error;
        if (t.too_large) return "Paquet de mise à jour trop volumineux (plus de 256 Mio).";
        if (t.error) return t.error;
        if (auto why = verify_signature(std::get<PublicKey>(key), found->signature, pkg.hash()))
            return signature_failure_text(*why);
        return pkg.put_in_place();
    }

private:
    // A failed or empty check leaves nothing to install.
    std::string forget(std::string text) {
        std::lock_guard lock(m_);
        found_.reset();
        return text;
    }

    FeedSettings s_;
    std::mutex m_;
    std::optional<Manifest> found_;
};

}  // namespace

std::shared_ptr<Updater> make_feed_updater(FeedSettings settings) {
    return std::make_shared<FeedUpdater>(std::move(settings));
}

}  // namespace updater
