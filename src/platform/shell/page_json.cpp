#include "page_json.h"

#include "base/json_text.h"

#include <simdjson.h>

#include <cstring>
#include <string_view>

namespace shell {

namespace {

namespace od = simdjson::ondemand;

static_assert(PAGE_MESSAGE_PADDING >= simdjson::SIMDJSON_PADDING);

bool convert(od::value v, json& out, std::size_t depth);

// Objects and arrays count one level each, as json_text::nesting_depth
// counts them, and the same depth is refused.
bool convert_object(od::object o, json& out, std::size_t depth) {
    if (depth > json_text::MAX_DEPTH) return false;
    out = json::object();
    for (auto field : o) {
        std::string_view key;
        od::value value;
        if (field.unescaped_key().get(key) || field.value().get(value)) return false;
        // A repeated key keeps its first place and takes the last value, as
        // nlohmann's parser does.
        if (!convert(value, out[std::string(key)], depth)) return false;
    }
    return true;
}

bool convert_array(od::array a, json& out, std::size_t depth) {
    if (depth > json_text::MAX_DEPTH) return false;
    out = json::array();
    for (auto element : a) {
        od::value value;
        if (element.get(value)) return false;
        out.push_back(nullptr);
        if (!convert(value, out.back(), depth)) return false;
    }
    return true;
}

bool convert(od::value v, json& out, std::size_t depth) {
    od::json_type type;
    if (v.type().get(type)) return false;
    switch (type) {
    case od::json_type::object: {
        od::object o;
        return !v.get_object().get(o) && convert_object(o, out, depth + 1);
    }
    case od::json_type::array: {
        od::array a;
        return !v.get_array().get(a) && convert_array(a, out, depth + 1);
    }
    case od::json_type::string: {
        std::string_view s;
        if (v.get_string().get(s)) return false;
        out = std::string(s);
        return true;
    }
    case od::json_type::number: {
        // nlohmann reads the number token itself, so every number keeps the
        // kind (unsigned, signed, floating) and value it always had.
        out = json::parse(v.raw_json_token(), nullptr, /*allow_exceptions=*/false);
        return out.is_number();
    }
    case od::json_type::boolean: {
        bool b = false;
        if (v.get_bool().get(b)) return false;
        out = b;
        return true;
    }
    case od::json_type::null: {
        bool null = false;
        if (v.is_null().get(null) || !null) return false;
        out = nullptr;
        return true;
    }
    }
    return false;
}

}  // namespace

std::optional<json> parse_page_json(std::string& text) {
    // One parser per thread keeps its buffers between messages.
    static thread_local od::parser parser;
    if (text.capacity() < text.size() + PAGE_MESSAGE_PADDING) text.reserve(text.size() + PAGE_MESSAGE_PADDING);
    std::size_t start = 0, end = text.size();
    // nlohmann skips a leading byte order mark, and takes a null byte for the
    // end of the text (one inside a string then leaves that string open, so
    // the text is refused as before); so does this.
    if (std::string_view(text).starts_with("\xEF\xBB\xBF")) start = 3;
    if (const void* nul = std::memchr(text.data(), '\0', text.size()))
        end = static_cast<std::size_t>(static_cast<const char*>(nul) - text.data());
    if (end < start) return std::nullopt;
    od::document doc;
    if (parser.iterate(text.data() + start, end - start, text.capacity() - start).get(doc)) return std::nullopt;
    json out;
    od::object o;
    if (doc.get_object().get(o) || !convert_object(o, out, 1)) return std::nullopt;
    // Nothing but white space may follow the value.
    const char* rest = nullptr;
    if (doc.current_location().get(rest) != simdjson::OUT_OF_BOUNDS) return std::nullopt;
    return out;
}

}  // namespace shell
