/*
 * Hashes a package while it arrives and checks a minisign signature against that hash with
 * libsodium. Key and signature files are both unwrapped from Base64, split into lines, and their
 * inner Base64 lines decoded and checked for size before any byte is used. Verification gives none
 * only at its very end, after both the package signature and the trusted comment's signature have
 * matched; each earlier exit returns a reason.
 */
#include "signature.h"

#include "../../base/base64.h"

#include <sodium.h>

#include <cstring>
#include <vector>

namespace updater {

// The header reserves plain bytes so that it need not include sodium.h; this stops the build if
// the library's state outgrows them.
static_assert(sizeof(crypto_generichash_state) <= 384, "hash state buffer too small");

namespace {

crypto_generichash_state* state_of(unsigned char* buf) { return reinterpret_cast<crypto_generichash_state*>(buf); }

// A final newline adds no extra line, and a '\r' before the newline is dropped: "a\r\nb\n" gives
// "a" and "b". Empty lines inside the text do count, which matters to the exact line counts
// required below.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(std::move(line));
        start = end + 1;
    }
    return out;
}

constexpr std::string_view UNTRUSTED = "untrusted comment: ";
constexpr std::string_view TRUSTED = "trusted comment: ";

bool starts_with(const std::string& s, std::string_view prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

PackageHasher::PackageHasher() {
    // Picks the library's implementations; a failure is caught by verify_signature, which asks again.
    if (sodium_init() < 0) {
    }
    // Unkeyed, with the largest output, 64 bytes, which is the size of PackageHash; finish must
    // ask for the same length.
    crypto_generichash_init(state_of(state_), nullptr, 0, crypto_generichash_BYTES_MAX);
}

void PackageHasher::update(std::string_view bytes) {
    crypto_generichash_update(state_of(state_), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// Finalizing ends the hash state, so nothing may be added and no second result taken afterwards.
PackageHash PackageHasher::finish() {
    PackageHash h{};
    crypto_generichash_final(state_of(state_), h.data(), h.size());
    return h;
}

std::variant<PublicKey, std::string> parse_public_key(const std::string& file_base64) {
    auto file = base64::decode(file_base64);
    if (!file) return std::string("clé publique illisible (Base64)");
    const auto lines = lines_of(*file);
    if (lines.size() != 2 || !starts_with(lines[0], UNTRUSTED)) return std::string("clé publique illisible (deux lignes attendues)");
    auto raw = base64::decode(lines[1]);
    // The 42 bytes are a 2-byte tag, the key id at offset 2 and the key at offset 10; the size
    // test makes the two copies below stay in bounds.
    if (!raw || raw->size() != 2 + 8 + 32 || raw->compare(0, 2, "Ed") != 0)
        return std::string("clé publique illisible (clé Ed25519 attendue)");
    PublicKey k;
    std::memcpy(k.key_id.data(), raw->data() + 2, 8);
    std::memcpy(k.key.data(), raw->data() + 10, 32);
    return k;
}

std::optional<std::string> verify_signature(const PublicKey& key, const std::string& signature_base64,
                                            const PackageHash& hash) {
    if (sodium_init() < 0) return std::string("vérification impossible (libsodium)");
    auto file = base64::decode(signature_base64);
    if (!file) return std::string("fichier de signature illisible (Base64)");
    const auto lines = lines_of(*file);
    if (lines.size() != 4) return std::string("le fichier de signature n'a pas quatre lignes");
    if (!starts_with(lines[0], UNTRUSTED) || !starts_with(lines[2], TRUSTED))
        return std::string("le fichier de signature n'a pas ses lignes de commentaire");

    auto sig = base64::decode(lines[1]);
    if (!sig) return std::string("ligne de signature illisible (Base64)");
    // 74 bytes: tag, key id at 2, signature at 10. The reads below rely on this length.
    if (sig->size() != 2 + 8 + 64) return std::string("ligne de signature de taille inattendue");
    // The tags differ only in case: a public key carries "Ed", while an accepted signature carries
    // "ED".
    if (sig->compare(0, 2, "Ed") == 0) return std::string("ancienne forme de signature (« Ed ») refusée");
    if (sig->compare(0, 2, "ED") != 0) return std::string("algorithme de signature inconnu");
    // The id only tells a wrong key apart from a damaged package; the proof is the signature check
    // that follows.
    if (std::memcmp(sig->data() + 2, key.key_id.data(), 8) != 0)
        return std::string("signée par une autre clé que celle du programme");
    const auto* sig_bytes = reinterpret_cast<const unsigned char*>(sig->data() + 10);
    // The signed message is the 64-byte hash, not the package's own bytes.
    if (crypto_sign_verify_detached(sig_bytes, hash.data(), hash.size(), key.key.data()) != 0)
        return std::string("la signature ne correspond pas au paquet");

    auto global = base64::decode(lines[3]);
    if (!global || global->size() != 64) return std::string("signature du commentaire de confiance illisible");
    // Rebuilds what the second signature covers: the 64 raw signature bytes, then the comment
    // without its prefix. For "trusted comment: abc" that is 67 bytes. Including the first
    // signature ties the comment to this package.
    std::string signed_text(sig->data() + 10, 64);
    signed_text += lines[2].substr(TRUSTED.size());
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->data()),
                                    reinterpret_cast<const unsigned char*>(signed_text.data()), signed_text.size(),
                                    key.key.data()) != 0)
        return std::string("le commentaire de confiance a été modifié");
    return std::nullopt;
}

}  // namespace updater
