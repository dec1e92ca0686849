// The checks of the shared layer cases: LC_EQ / LC_TRUE record a failure
// with its line and the values shown readably, rows name the part of a case.
#pragma once

#include "platform/win/environment.h"
#include "platform/win/foreground.h"
#include "platform/win/fs.h"
#include "platform/win/known_folders.h"
#include "platform/win/programs.h"
#include "platform/win/system_parameters.h"
#include "platform/win/text.h"

#include <chrono>
#include <cstdint>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace layer_cases {

// A value as a short readable text: strings quoted with their bytes escaped
// (long ones cut, with their size), containers and optionals spelled out.
template <class T>
std::string show(const T& v);

// Works on bytes, so a long string may be cut in the middle of a UTF-8 character. A string of 200
// bytes shows its first 160, then "... (200 bytes)".
inline std::string show_bytes(const std::string& s) {
    std::string out = "\"";
    const std::size_t shown = s.size() > 160 ? 160 : s.size();
    for (std::size_t i = 0; i < shown; ++i) {
        // Unsigned, because a plain char may be negative from 0x80 up: such bytes would fail the
        // 0x20 test below, and the shift would give a bad index into the digits.
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c != 0x7F) {
            out += static_cast<char>(c);   // UTF-8 passes as it is
        } else {
            // Two digits per byte, high half first: a line feed, 0x0A, becomes \x0a.
            static const char* hex = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    out += '"';
    if (shown < s.size()) out += "... (" + std::to_string(s.size()) + " bytes)";
    return out;
}

// These traits let show pick a branch by the shape of a type. The general form says no and the
// specialization says yes; show takes its argument by const reference, so T arrives without const
// and matches.
template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_pair : std::false_type {};
template <class A, class B>
struct is_pair<std::pair<A, B>> : std::true_type {};
template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {};

// The first branch that fits wins, so the order matters: bool is tested before the arithmetic
// types, or it would print as 1 or 0. Containers, pairs and optionals call show again for their
// contents, which is why it is declared ahead.
template <class T>
std::string show(const T& v) {
    if constexpr (std::is_same_v<T, std::string>) {
        return show_bytes(v);
    } else if constexpr (std::is_same_v<T, std::u16string>) {
        return "u" + show_bytes(win::utf16_to_utf8(v));
    } else if constexpr (std::is_same_v<T, bool>) {
        return v ? "true" : "false";
    } else if constexpr (std::is_same_v<T, win::ProgramOutput::Status>) {
        switch (v) {
            case win::ProgramOutput::Status::Finished: return "Finished";
            case win::ProgramOutput::Status::NotStarted: return "NotStarted";
            case win::ProgramOutput::Status::TimedOut: return "TimedOut";
            case win::ProgramOutput::Status::TooLarge: return "TooLarge";
        }
        // Reached only by a value that is none of the enumerators.
        return "?";
    } else if constexpr (std::is_arithmetic_v<T>) {
        return std::to_string(v);
    } else if constexpr (is_optional<T>::value) {
        return v ? show(*v) : std::string("none");
    } else if constexpr (is_pair<T>::value) {
        // A structural test: any type with members x and y, such as a POINT, prints like a pair.
        return "(" + show(v.first) + ", " + show(v.second) + ")";
    } else if constexpr (requires { v.x; v.y; }) {
        return "(" + show(v.x) + ", " + show(v.y) + ")";
    } else if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>) {
        // Pointers print as addresses. The cast matters for a const char*, which the stream would
        // otherwise print as text.
        std::ostringstream os;
        os << static_cast<const void*>(v);
        return os.str();
    } else if constexpr (is_vector<T>::value) {
        std::string out = "[";
        for (std::size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + show(v[i]);
        return out + "]";
    } else {
        // Keeps eq usable for types with no readable form: they still compare, and only the
        // message is poorer.
        return "(value)";
    }
}

// The expectations of one run of a case; the runner reports what failed.
class Check {
public:
    // Records a failure and carries on; nothing is thrown, so a case must itself guard whatever it
    // reads after a failed check.
    void that(bool ok, const std::string& what, int line) {
        if (!ok) failures_.push_back("line " + std::to_string(line) + ": " + what);
    }
    template <class A, class B>
    void eq(const A& got, const B& want, const char* what, int line) {
        // The wanted value is converted to the type of the other side before it is shown, so a
        // literal compared with a std::string prints as quoted text and not as an address. The
        // types must therefore be convertible as well as comparable.
        if (!(got == want))
            failures_.push_back("line " + std::to_string(line) + ": " + what + "\n      got:  " + show(got) +
                                "\n      want: " + show(static_cast<A>(want)));
    }
    // Context added to every later failure message of the case (a table row).
    void row(std::string label) { row_ = std::move(label); }
    void fail(const std::string& what, int line) { that(false, what, line); }
    // The macros call this after each check, passed or not. The search for " [row " keeps a
    // failure that already has its label from getting a second one.
    void note_row() {
        if (!row_.empty() && !failures_.empty() && failures_.back().find(" [row ") == std::string::npos)
            failures_.back() += " [row " + row_ + "]";
    }
    // A row left out on this implementation, with the reason.
    void skip(const std::string& why) { skipped_.push_back(row_ + ": " + why); }
    const std::vector<std::string>& failures() const { return failures_; }
    const std::vector<std::string>& skipped() const { return skipped_; }

private:
    // In the order they occurred; note_row relies on the newest being last.
    std::vector<std::string> failures_;
    std::vector<std::string> skipped_;
    std::string row_;
};

// The loop makes the two calls one statement, usable in an if without braces. An argument with a
// comma outside parentheses, such as a braced list, would be split by the preprocessor.
#define LC_EQ(check, got, want)                                  \
    do {                                                         \
        (check).eq((got), (want), #got " == " #want, __LINE__);  \
        (check).note_row();                                      \
    } while (0)
// The explicit cast also admits types that convert to bool only on request, such as an optional.
#define LC_TRUE(check, cond)                      \
    do {                                          \
        (check).that(static_cast<bool>(cond), #cond, __LINE__); \
        (check).note_row();                       \
    } while (0)

}  // namespace layer_cases
