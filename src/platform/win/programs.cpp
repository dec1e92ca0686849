// Composition of the command lines of the Windows programs. This part is the
// same on every platform; starting the processes is the implementation's.
#include "programs.h"

#include "text.h"

namespace win {

namespace {

// Puts cmd's escape character before every character (code point), so that
// cmd's reading of special characters sees each one escaped and drops only the
// carets. Escaped quotes do not switch cmd's quoted state, so the whole text
// stays in the unquoted state where the caret works. Every "%" ends up directly
// followed by a caret, so no variable reference can name a defined variable.
std::string caret_escape_all(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 2);
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t len = 1;
        if (c >= 0xF0) len = 4;
        else if (c >= 0xE0) len = 3;
        else if (c >= 0xC0) len = 2;
        if (i + len > text.size()) len = text.size() - i;
        out += '^';
        out.append(text, i, len);
        i += len;
    }
    return out;
}

bool has_any(const std::string& s, std::string_view chars) {
    return s.find_first_of(chars) != std::string::npos;
}

const std::string_view LINE_BREAKS_AND_NUL("\r\n\0", 3);

}  // namespace

std::string quote_crt_arg(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
    std::string out = "\"";
    std::size_t i = 0;
    while (true) {
        std::size_t backslashes = 0;
        while (i < arg.size() && arg[i] == '\\') {
            ++backslashes;
            ++i;
        }
        if (i == arg.size()) {
            // Double them: the closing quote must not be escaped.
            out.append(backslashes * 2, '\\');
            break;
        }
        if (arg[i] == '"') {
            out.append(backslashes * 2 + 1, '\\');
            out += '"';
        } else {
            out.append(backslashes, '\\');
            out += arg[i];
        }
        ++i;
    }
    out += '"';
    return out;
}

ProgramLaunch program_launch(std::string program, std::vector<std::string> args) {
    ProgramLaunch l;
    l.command_line = quote_crt_arg(program);
    for (const auto& a : args) {
        l.command_line += ' ';
        l.command_line += quote_crt_arg(a);
    }
    l.program = std::move(program);
    l.args = std::move(args);
    l.creation_flags = CREATE_NO_WINDOW;
    return l;
}

std::variant<ProgramLaunch, std::string> cmd_start_launch(const std::string& target,
                                                          const std::optional<std::string>& args) {
    // start takes its program from one token in which quotes only group and are
    // dropped: a quote inside the target cannot reach it. Line breaks end cmd's
    // line; a NUL ends the process's command line.
    if (has_any(target, "\"")) return std::string("la cible contient un guillemet");
    if (has_any(target, LINE_BREAKS_AND_NUL))
        return std::string("la cible contient un saut de ligne ou un caractère nul");
    if (args && has_any(*args, LINE_BREAKS_AND_NUL))
        return std::string("les arguments contiennent un saut de ligne ou un caractère nul");

    ProgramLaunch l;
    l.program = "cmd";
    l.args = {"/C", "start", "", target};
    // The fixed part: cmd's switch, the start command and its empty window title.
    l.command_line = "cmd /C start \"\" ";
    // The target as one quoted token of start, every character escaped for cmd.
    l.command_line += caret_escape_all("\"" + target + "\"");
    if (args) {
        l.args.push_back(*args);
        // The arguments as the target's C runtime will split them: one argument.
        l.command_line += ' ';
        l.command_line += caret_escape_all(quote_crt_arg(*args));
    }
    l.creation_flags = CREATE_NO_WINDOW;
    if (utf8_to_utf16(l.command_line).size() > CMD_MAX_LINE)
        return std::string("la cible et les arguments sont trop longs");
    return l;
}

}  // namespace win
