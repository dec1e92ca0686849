// The JSON value every layer of the host passes around: nlohmann's ordered
// variant, so objects keep their keys in the order they were written.
#pragma once

#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;
