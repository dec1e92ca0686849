// The MIME type of a served file, by its extension.
#include "mime_types.h"

#include "ascii.h"

#include <map>

namespace shell {

// Takes the text after the last dot, lower-cases it and looks it up in the table. `app.min.JS`
// gives `js`, so `text/javascript`. A name ending in a dot gives an empty extension, which the
// table does not hold, so it gets the unknown type too.
std::string mime_type_for(const std::string& path) {
    static const std::map<std::string, std::string> types = {
        {"html", "text/html"}, {"htm", "text/html"},
        {"js", "text/javascript"}, {"mjs", "text/javascript"},
        {"css", "text/css"}, {"json", "application/json"}, {"map", "application/json"},
        {"txt", "text/plain"}, {"xml", "application/xml"},
        {"svg", "image/svg+xml"}, {"png", "image/png"}, {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"},
        {"gif", "image/gif"}, {"webp", "image/webp"}, {"avif", "image/avif"}, {"bmp", "image/bmp"},
        {"ico", "image/x-icon"},
        {"woff2", "font/woff2"}, {"woff", "font/woff"}, {"ttf", "font/ttf"}, {"otf", "font/otf"},
        {"wasm", "application/wasm"},
        {"mp3", "audio/mpeg"}, {"ogg", "audio/ogg"}, {"wav", "audio/wav"},
        {"mp4", "video/mp4"}, {"webm", "video/webm"},
        {"pdf", "application/pdf"},
    };
    auto slash = path.rfind('/');
    auto dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: in `a.b/file` the dot is at 1 and the slash
    // at 3, so there is no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "application/octet-stream";
    auto it = types.find(ascii_lower(path.substr(dot + 1)));
    return it == types.end() ? "application/octet-stream" : it->second;
}

}  // namespace shell
