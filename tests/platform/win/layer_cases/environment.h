// Shared layer cases: the process environment.
#pragma once

#include "session.h"

namespace layer_cases::detail {

// Passes environment variables through the layer in both directions. The first case sets values by
// the session and reads them through the layer; the second sets them through the layer and reads
// them back by the session and by the layer. An empty value must come back as a value, not as an
// unset variable. Refused calls must return the expected message and leave a chosen variable as it
// was.
inline void environment_values_come_as_utf8(Session& s, Check& c) {
    struct Row {
        const char* label;
        std::optional<std::string> value;
    };
    const Row rows[] = {{"text of every plane", AWKWARD_NAME}, {"empty", std::string()}};
    for (const auto& row : rows) {
        c.row(row.label);
        s.set_environment("OMBRELUNE_CASE_VAR", *row.value);
        const auto got = win::environment_variable("OMBRELUNE_CASE_VAR");
        LC_TRUE(c, got.has_value());
        if (!got) continue;
        LC_TRUE(c, got->valid);
        LC_EQ(c, got->text, *row.value);
    }
    c.row("not set");
    LC_TRUE(c, !win::environment_variable("OMBRELUNE_CASE_NEVER_SET").has_value());
}

inline void environment_values_are_set_for_the_process(Session& s, Check& c) {
    // Set once by the session first, so that it puts them back afterwards.
    for (const char* name : {"OMBRELUNE_CASE_SET", "OMBRELUNE", "OMBRELUNE_CASE", "OMBRELUNE_CASE_NUL"})
        s.set_environment(name, "avant");
    const std::optional<std::string> none;
    struct Row {
        const char* label;
        std::string name, value;
        std::optional<std::string> refusal;
        std::string unchanged;   // for a refusal: the variable that must keep its value
    };
    // A name cut at its "=" or its NUL would land on OMBRELUNE or OMBRELUNE_CASE, so those rows
    // watch these shorter names for a change.
    const Row rows[] = {
        {"text of every plane", "OMBRELUNE_CASE_SET", AWKWARD_NAME, none, ""},
        {"replaced", "OMBRELUNE_CASE_SET", "deux", none, ""},
        {"empty", "OMBRELUNE_CASE_SET", "", none, ""},
        {"a name holding =", "OMBRELUNE=CASE", "x", win::INVALID_ENVIRONMENT_NAME, "OMBRELUNE"},
        {"an empty name", "", "x", win::INVALID_ENVIRONMENT_NAME, "OMBRELUNE_CASE_SET"},
        {"a name holding a NUL", std::string("OMBRELUNE_CASE\0X", 16), "x", win::INVALID_ENVIRONMENT_NAME,
         "OMBRELUNE_CASE"},
        {"a value holding a NUL", "OMBRELUNE_CASE_NUL", std::string("a\0b", 3), win::INVALID_ENVIRONMENT_VALUE,
         "OMBRELUNE_CASE_NUL"},
    };
    // Follows OMBRELUNE_CASE_SET, the one variable that the accepted rows write. By the empty-name
    // row it is "", left by the row labelled "empty"; the other watched variables still hold
    // "avant".
    std::string last = "avant";
    for (const auto& row : rows) {
        c.row(row.label);
        LC_EQ(c, win::set_environment_variable(row.name, row.value), row.refusal);
        if (row.refusal) {
            const std::string kept = row.unchanged == "OMBRELUNE_CASE_SET" ? last : "avant";
            LC_EQ(c, s.environment(row.unchanged), std::optional<std::string>(kept));
            continue;
        }
        last = row.value;
        LC_EQ(c, s.environment(row.name), std::optional<std::string>(row.value));
        const auto read = win::environment_variable(row.name);
        LC_TRUE(c, read.has_value() && read->valid);
        if (read) LC_EQ(c, read->text, row.value);
    }
}

}  // namespace layer_cases::detail
