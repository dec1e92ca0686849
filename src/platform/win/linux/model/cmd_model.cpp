/*
 * Takes a cmd command line apart and returns each stage as data, without running anything.
 * read_cmd_line drives the stages in a fixed order: it finds the switch, expands percent
 * references, splits at operators, then gives a lone start command to parse_start and its
 * parameter text to crt_split. Expansion comes before splitting, so an operator character that
 * arrives in a variable's value still acts as an operator. The functions share no state of their
 * own, and variables come in through the Env argument, which process_env can supply from the real
 * environment.
 */
#include "cmd_model.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

// POSIX leaves this declaration to the program. It must stay at global scope to name the C
// library's variable.
extern char** environ;

namespace win::on_linux::cmd {

namespace {

// Works byte by byte and keeps the length, so an index into the result is also an index into the
// original, which apply_modifier relies on. The cast matters because toupper is undefined for
// negative char values.
std::string upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// cmd's word delimiters when it reads a command name.
bool is_name_delim(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '='; }

// "%name:~start,len%" and "%name:find=replace%" forms on a defined value.
std::string apply_modifier(const std::string& value, const std::string& mod) {
    // Substring form. A negative start counts from the end and a negative length stops that far
    // before the end. With "abcdef" and "~-3,2", start becomes 6 - 3 = 3 and end 5, giving "de";
    // with "~1,-2" the range is 1 to 4, giving "bcd".
    if (!mod.empty() && mod[0] == '~') {
        long start = 0, len = static_cast<long>(value.size());
        const std::string range = mod.substr(1);
        const auto comma = range.find(',');
        start = std::strtol(range.substr(0, comma).c_str(), nullptr, 10);
        if (comma != std::string::npos) len = std::strtol(range.substr(comma + 1).c_str(), nullptr, 10);
        const long n = static_cast<long>(value.size());
        if (start < 0) start = std::max(0L, n + start);
        if (start > n) start = n;
        long end = len < 0 ? n + len : start + len;
        if (end > n) end = n;
        // A range that ends before it starts yields empty text; without this the subtraction below
        // would go negative and turn into a huge size.
        if (end < start) end = start;
        return value.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    }
    const auto eq = mod.find('=');
    // Without a "=" or with nothing before it there is no text to look for, so the value passes
    // unchanged. This also keeps the search text non-empty, without which the loop below would
    // never advance.
    if (eq == std::string::npos || eq == 0) return value;
    const std::string find = upper(mod.substr(0, eq));
    const std::string repl = mod.substr(eq + 1);
    std::string out;
    const std::string uv = upper(value);
    std::size_t i = 0;
    while (i < value.size()) {
        // The comparison uses the uppercase copy, but unmatched characters are copied from the
        // value itself, so their case survives. The scan resumes after the match and never looks
        // inside the replacement.
        if (uv.compare(i, find.size(), find) == 0) {
            out += repl;
            i += find.size();
        } else {
            out += value[i++];
        }
    }
    return out;
}

}  // namespace

// The returned function walks the environment anew on each call, so it sees variables changed
// after it was made. The first matching entry wins.
Env process_env() {
    return [](const std::string& name) -> std::optional<std::string> {
        const std::string want = upper(name);
        for (char** e = environ; e && *e; ++e) {
            const char* eq = std::strchr(*e, '=');
            // Skips entries without "=" and entries that start with it, which have no name.
            if (!eq || eq == *e) continue;
            if (upper(std::string(static_cast<const char*>(*e), eq)) == want) return std::string(eq + 1);
        }
        return std::nullopt;
    };
}

std::string expand_percent(const std::string& text, const Env& env) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '%') {
            out += text[i++];
            continue;
        }
        const auto close = text.find('%', i + 1);
        if (close == std::string::npos) {
            // A lone "%" with no partner can't be a reference, so the rest of the text is copied
            // as it stands.
            out.append(text, i, std::string::npos);
            break;
        }
        const std::string ref = text.substr(i + 1, close - i - 1);
        const auto colon = ref.find(':');
        const std::string name = ref.substr(0, colon);
        std::optional<std::string> value;
        // "%%" has an empty name and is never looked up; it takes the undefined path below.
        if (!name.empty()) value = env(name);
        if (value) {
            // The value goes straight to the output and is not scanned again, so a "%" inside it
            // starts no further reference.
            out += colon == std::string::npos ? *value : apply_modifier(*value, ref.substr(colon + 1));
            i = close + 1;
        } else {
            // Undefined: the "%" stays, and the closing one may open the next reference.
            out += '%';
            // Only the opening "%" is consumed. In "%a%b%" with just b defined, "%a" is copied,
            // then the second "%" opens "%b%", which is replaced.
            ++i;
        }
    }
    return out;
}

std::vector<Command> split_commands(const std::string& text) {
    // Starts with one empty command, so the result is never empty and callers may read the first
    // element even for empty text.
    std::vector<Command> cmds(1);
    bool quoted = false;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // Fetched again on each pass, because adding a command can move the vector's elements.
        Command& cur = cmds.back();
        if (quoted) {
            if (c == '"') quoted = false;
            cur.text += c;
            ++i;
            continue;
        }
        switch (c) {
            case '"':
                quoted = true;
                cur.text += c;
                ++i;
                break;
            case '^':
                // The escaped character is added without going through the switch, so an escaped
                // quote does not open a quoted stretch. A caret at the very end just disappears.
                if (i + 1 < text.size()) cur.text += text[i + 1];
                i += 2;
                break;
            case '&':
            case '|':
                // A doubled operator counts as one separator. The next command is added even if
                // nothing follows, so "a &" gives two commands, the second empty.
                i += (i + 1 < text.size() && text[i + 1] == c) ? 2 : 1;
                cmds.emplace_back();
                break;
            case '<':
            case '>': {
                std::string redir;
                // A handle digit written just before the operator belongs to it.
                if (!cur.text.empty() && std::isdigit(static_cast<unsigned char>(cur.text.back())) &&
                    (cur.text.size() == 1 || is_blank(cur.text[cur.text.size() - 2]))) {
                    // Moves the digit from the command to the redirection: "echo 2>err" leaves
                    // "echo " and yields "2>err". In "echo a2>err" the digit ends a word, so it
                    // stays in the text.
                    redir += cur.text.back();
                    cur.text.pop_back();
                }
                redir += c;
                ++i;
                if (c == '>' && i < text.size() && text[i] == '>') {
                    redir += '>';
                    ++i;
                }
                while (i < text.size() && is_blank(text[i])) ++i;
                while (i < text.size() && !is_blank(text[i]) && !std::strchr("&|<>()", text[i])) {
                    if (text[i] == '^' && i + 1 < text.size()) ++i;
                    redir += text[i++];
                }
                cur.redirections.push_back(redir);
                break;
            }
            case '(':
            case ')':
                cur.grouping = true;
                cur.text += c;
                ++i;
                break;
            default:
                cur.text += c;
                ++i;
        }
    }
    return cmds;
}

StartRequest parse_start(const std::string& text) {
    StartRequest r;
    std::size_t i = 0;
    const auto skip_blanks = [&] {
        while (i < text.size() && is_blank(text[i])) ++i;
    };
    const auto bare_word = [&] {
        std::string w;
        while (i < text.size() && !is_blank(text[i])) w += text[i++];
        return w;
    };
    skip_blanks();
    if (i < text.size() && text[i] == '"') {
        const auto close = text.find('"', i + 1);
        // Only a quote in first place makes a title, so a quoted program path written there is
        // taken as the title. An unclosed quote takes all the remaining text.
        r.title = text.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
        i = close == std::string::npos ? text.size() : close + 1;
    }
    while (true) {
        skip_blanks();
        if (i >= text.size() || text[i] != '/') break;
        std::string opt = bare_word();
        const bool takes_path = upper(opt) == "/D";
        r.options.push_back(opt);
        if (takes_path) {
            skip_blanks();
            r.options.push_back(bare_word());
        }
    }
    bool quoted = false;
    while (i < text.size() && (quoted || !is_blank(text[i]))) {
        // Quotes are dropped wherever they stand in the word: "C:\a b"\c.exe becomes C:\a b\c.exe.
        if (text[i] == '"') quoted = !quoted;
        else r.program += text[i];
        ++i;
    }
    skip_blanks();
    r.parameters = text.substr(i);
    return r;
}

std::vector<std::string> crt_split(const std::string& text) {
    std::vector<std::string> args;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (true) {
        while (i < n && is_blank(text[i])) ++i;
        // Checked before an argument is begun, so trailing blanks add none, while a bare "" still
        // adds an empty one.
        if (i >= n) break;
        std::string arg;
        bool quoted = false;
        while (i < n) {
            const char c = text[i];
            if (c == '\\') {
                std::size_t b = 0;
                while (i + b < n && text[i + b] == '\\') ++b;
                if (i + b < n && text[i + b] == '"') {
                    // Before a quote each pair of backslashes gives one. An odd one left over
                    // makes the quote literal: three backslashes and a quote give one backslash
                    // and a quote character. Backslashes not followed by a quote are all kept.
                    arg.append(b / 2, '\\');
                    if (b % 2 == 1) {
                        arg += '"';
                        i += b + 1;
                    } else {
                        i += b;   // the quote is read next, as a quote
                    }
                } else {
                    arg.append(b, '\\');
                    i += b;
                }
                continue;
            }
            if (c == '"') {
                // Two quotes inside a quoted stretch give one quote character, and the stretch
                // stays open.
                if (quoted && i + 1 < n && text[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            if (!quoted && is_blank(c)) break;
            arg += c;
            ++i;
        }
        args.push_back(std::move(arg));
    }
    return args;
}

std::vector<std::string> crt_split_command_line(const std::string& line) {
    std::size_t i = 0;
    std::string program;
    bool quoted = false;
    while (i < line.size() && (quoted || !is_blank(line[i]))) {
        if (line[i] == '"') quoted = !quoted;
        else program += line[i];
        ++i;
    }
    // The program name always takes the first place, even when it is empty, so arguments start at
    // index 1.
    std::vector<std::string> all{program};
    for (auto& a : crt_split(line.substr(i))) all.push_back(std::move(a));
    return all;
}

Reading read_cmd_line(const std::string& line, const Env& env) {
    Reading r;
    // cmd's own switches: find "/C" as a word after the program name.
    std::size_t i = 0;
    // Blanks inside a quoted program path must not end it, or a part of the path could be read as
    // a switch.
    bool quoted = false;
    while (i < line.size() && (quoted || !is_blank(line[i]))) {
        if (line[i] == '"') quoted = !quoted;
        ++i;
    }
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i])) ++i;
        if (i + 1 < line.size() && line[i] == '/' && (line[i + 1] == 'C' || line[i + 1] == 'c') &&
            (i + 2 == line.size() || is_blank(line[i + 2]))) {
            r.has_c_switch = true;
            i += 2;
            while (i < line.size() && is_blank(line[i])) ++i;
            r.command_text = line.substr(i);
            break;
        }
        // Another switch: skip it.
        while (i < line.size() && !is_blank(line[i])) ++i;
    }
    if (!r.has_c_switch) return r;
    if (!r.command_text.empty() && r.command_text.front() == '"') {
        const auto last = r.command_text.rfind('"');
        std::string t = r.command_text.substr(1);
        // The first quote is already gone, so the last one now sits one place earlier. If both
        // were the same character, nothing is left to erase.
        if (last != 0) t.erase(last - 1, 1);
        r.command_text = t;
    }
    r.expanded = expand_percent(r.command_text, env);
    r.commands = split_commands(r.expanded);
    // Anything but a single plain command leaves start unset, though the stages so far stay filled
    // in for the caller.
    if (r.commands.size() != 1 || r.commands[0].grouping || !r.commands[0].redirections.empty())
        return r;
    const std::string& t = r.commands[0].text;
    std::size_t k = 0;
    while (k < t.size() && (is_name_delim(t[k]) || t[k] == '@')) ++k;
    // The name also ends at a quote, so a title written right after the word start is left for
    // parse_start.
    std::size_t e = k;
    while (e < t.size() && !is_name_delim(t[e]) && t[e] != '"') ++e;
    if (upper(t.substr(k, e - k)) != "START") return r;
    r.start = parse_start(t.substr(e));
    r.program_args = crt_split(r.start->parameters);
    return r;
}

}  // namespace win::on_linux::cmd
