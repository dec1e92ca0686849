// The JSON value every layer of the host passes around: nlohmann's ordered
// variant, so objects keep their keys in the order they were written.
#pragma once

#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

// Defines to_json of a plain record, its fields written as keys in the order
// given. It is nlohmann's NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE for our ordered
// json: that macro writes the unordered variant only (in the 3.11 series), so
// this one pastes the same per-field step for `json`. Place it in the record's
// namespace; the record's decoding stays hand-written (its error texts are fixed).
#define JSON_RECORD_TO_JSON(Type, ...)                                           \
    inline void to_json(json& nlohmann_json_j, const Type& nlohmann_json_t) { \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_TO, __VA_ARGS__)) \
    }
