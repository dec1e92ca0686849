// Verification of a package's signature in the minisign format, fail-closed.
//
// The public key is the Base64 of the public-key file (a comment line, then
// the Base64 of "Ed" + the 8-byte key id + the 32-byte Ed25519 key). The
// signature is the Base64 of the signature file, four lines:
//   untrusted comment: ...
//   Base64 of "ED" + key id + the Ed25519 signature of the package's BLAKE2b-512 hash
//   trusted comment: TEXT
//   Base64 of the Ed25519 signature of (that signature + TEXT)
// Only this form, the signing tool's default, is taken: the legacy "Ed" one,
// which signs the package itself, is refused.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace updater {

using PackageHash = std::array<unsigned char, 64>;   // BLAKE2b-512

// The hash of a package, fed piece by piece as it downloads.
class PackageHasher {
public:
    PackageHasher();
    void update(std::string_view bytes);
    PackageHash finish();

private:
    alignas(64) unsigned char state_[384];
};

struct PublicKey {
    std::array<unsigned char, 8> key_id{};
    std::array<unsigned char, 32> key{};
};

// The key of a public-key file given in Base64, or why it is unusable (French).
std::variant<PublicKey, std::string> parse_public_key(const std::string& file_base64);

// None when the signature file (Base64) is a signature by `key` of the
// package with that hash and its trusted comment is intact; else the reason
// (French).
std::optional<std::string> verify_signature(const PublicKey& key, const std::string& signature_base64,
                                            const PackageHash& hash);

}  // namespace updater
