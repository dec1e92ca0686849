// The package signature, fail-closed: one table of signature files made with
// the signing tool and throw-away keys, each against the same package.
#include "platform/updater/signature.h"
#include "platform/updater/fixtures.h"

#include <functional>
#include <variant>

using namespace update_fixtures;

namespace {

updater::PackageHash hash_of(const std::string& data) {
    updater::PackageHasher h;
    // In two pieces, as a download hands them over.
    h.update(std::string_view(data).substr(0, data.size() / 2));
    h.update(std::string_view(data).substr(data.size() / 2));
    return h.finish();
}

// The signature file's lines, changed by `edit`, in Base64 again.
std::string edited(const std::string& sig_base64, const std::function<void(std::string&)>& edit) {
    // Needs valid Base64, which holds for what SigningKey::sign returns; the table's row that is
    // not Base64 bypasses this helper.
    std::string text = *base64::decode(sig_base64);
    edit(text);
    return base64::encode(text);
}

}  // namespace

TEST(UpdateSignature, OnlyAnIntactDefaultSignatureByTheProgramsKeyPasses) {
    TempDir dir;
    SigningKey key(dir.path, "program");
    SigningKey other(dir.path, "other");
    // The literal is split after \x7f because the E would otherwise be read as one more hex digit
    // of the escape. The 19 is its length, and the package comes to 5019 bytes.
    const std::string package = std::string("\x7f" "ELF package bytes\n", 19) + std::string(5000, 'x');
    write_file(dir.path / "package", package);
    const std::string good = key.sign(dir.path / "package");

    auto parsed = updater::parse_public_key(key.public_base64);
    ASSERT_TRUE(std::holds_alternative<updater::PublicKey>(parsed)) << std::get<std::string>(parsed);
    const auto& pk = std::get<updater::PublicKey>(parsed);

    std::string changed = package;
    // Index 100 lies in the run of x after the first 19 bytes; flipping the low bit turns that x
    // into y and keeps the length.
    changed[100] ^= 1;

    struct Case {
        const char* what;
        std::string signature;
        std::string data;
        const char* reason;   // nullptr: accepted
    };
    const Case cases[] = {
        {"good", good, package, nullptr},
        {"one byte of the package changed", good, changed, "ne correspond pas au paquet"},
        {"signed by another key", other.sign(dir.path / "package"), package, "autre clé"},
        {"trusted comment edited", edited(good, [](std::string& t) {
             // Both texts are 12 characters long, so the line keeps its length and only the
             // comment's wording differs.
             t.replace(t.find("file:package"), 12, "file:paquet!");
         }), package, "commentaire de confiance a été modifié"},
        {"legacy Ed form", key.sign(dir.path / "package", true), package, "« Ed »"},
        {"not Base64", "pas du base64 !", package, "Base64"},
        {"signature line not Base64", edited(good, [](std::string& t) {
             // The text is encoded again afterwards, so the outer Base64 stays valid and it is the
             // second line's own decoding that has to fail.
             t.insert(t.find('\n') + 1, "%%");
         }), package, "Base64"},
        {"truncated to three lines", edited(good, [](std::string& t) {
             // Starting at size - 2 skips the final newline and finds the one that ends the third
             // line: "a\nb\nc\nd\n" has 8 characters, the search gives 5, and 6 are kept.
             t.resize(t.rfind('\n', t.size() - 2) + 1);
         }), package, "quatre lignes"},
        {"signature line cut short", edited(good, [](std::string& t) {
             const auto start = t.find('\n') + 1;
             // Eight characters are two whole Base64 groups, or six bytes, so the rest still
             // decodes and its size is what has to be noticed.
             t.erase(start, 8);
         }), package, "taille inattendue"},
    };
    for (const auto& c : cases) {
        auto why = updater::verify_signature(pk, c.signature, hash_of(c.data));
        if (!c.reason) {
            EXPECT_FALSE(why) << c.what << ": " << why.value_or("");
        } else {
            // An assertion, not an expectation, because the next line dereferences `why`.
            ASSERT_TRUE(why) << c.what << " was accepted";
            EXPECT_NE(why->find(c.reason), std::string::npos) << c.what << ": " << *why;
        }
    }
}

TEST(UpdateSignature, AnUnreadablePublicKeyIsRefused) {
    for (const std::string key : {std::string("%%%"), base64::encode("one line only\n"),
                                  base64::encode("untrusted comment: x\nRWQ=\n")}) {
        // The three keys fail at successive depths: not Base64, no second line, and a key line
        // that holds only two bytes.
        auto parsed = updater::parse_public_key(key);
        EXPECT_TRUE(std::holds_alternative<std::string>(parsed)) << key;
    }
}
