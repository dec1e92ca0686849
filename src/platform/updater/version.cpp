/*
 * Turns version text into numbers and identifiers, and orders the results. Parsing takes off the
 * build part, then the pre-release, and splits what is left into three numbers; one bad piece
 * makes the whole text no version. Comparison relies on that parsing: it counts on identifiers
 * that are not empty and numbers without leading zeros.
 */
#include "version.h"

#include <charconv>

namespace updater {

namespace {

bool all_digits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

std::optional<std::uint64_t> number(const std::string& s) {
    if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // A number past 64 bits is out of range here, so the text is refused instead of wrapping
    // round.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// Empty pieces are kept: "1..2" gives "1", "" and "2", and an empty text gives one empty piece, so
// the callers' checks can refuse stray dots.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = s.find(sep, start);
        out.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return out;
        start = at + 1;
    }
}

bool identifier_ok(const std::string& id) {
    if (id.empty()) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-')) return false;
    return true;
}

// Pre-release identifiers: numbers by value and below words, words by their bytes.
int compare_identifier(const std::string& a, const std::string& b) {
    const bool na = all_digits(a), nb = all_digits(b);
    if (na && nb) {
        // Without leading zeros the longer number is the larger, so "9" is below "10" and numbers
        // too long for 64 bits still get their order.
        if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
        return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
    }
    if (na != nb) return na ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace

std::optional<Version> parse_version(const std::string& text) {
    // The build part goes before the dash is looked for, as it may hold dashes itself: "1.0.0+a-b"
    // has no pre-release.
    std::string core = text.substr(0, text.find('+'));
    if (auto plus = text.find('+'); plus != std::string::npos) {
        for (const auto& id : split(text.substr(plus + 1), '.'))
            if (!identifier_ok(id)) return std::nullopt;
    }
    Version v;
    if (auto dash = core.find('-'); dash != std::string::npos) {
        v.pre = split(core.substr(dash + 1), '.');
        // "01" is refused, while "0" and "0a" pass.
        for (const auto& id : v.pre)
            if (!identifier_ok(id) || (all_digits(id) && id.size() > 1 && id[0] == '0')) return std::nullopt;
        core.resize(dash);
    }
    const auto parts = split(core, '.');
    if (parts.size() != 3) return std::nullopt;
    auto a = number(parts[0]), b = number(parts[1]), c = number(parts[2]);
    if (!a || !b || !c) return std::nullopt;
    v.major = *a;
    v.minor = *b;
    v.patch = *c;
    return v;
}

int compare_versions(const Version& a, const Version& b) {
    if (a.major != b.major) return a.major < b.major ? -1 : 1;
    if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
    if (a.patch != b.patch) return a.patch < b.patch ? -1 : 1;
    if (a.pre.empty() || b.pre.empty()) return a.pre.empty() == b.pre.empty() ? 0 : a.pre.empty() ? 1 : -1;
    for (std::size_t i = 0; i < a.pre.size() && i < b.pre.size(); ++i)
        if (int c = compare_identifier(a.pre[i], b.pre[i])) return c;
    // The shared identifiers are equal here, so the longer list is higher: "alpha" is below
    // "alpha.1".
    if (a.pre.size() == b.pre.size()) return 0;
    return a.pre.size() < b.pre.size() ? -1 : 1;
}

bool is_update(const std::string& offered, const std::string& running) {
    auto o = parse_version(offered), r = parse_version(running);
    return o && r && compare_versions(*o, *r) > 0;
}

}  // namespace updater
