// The MIME type of a served file (mime_types.cpp).
#pragma once

#include <string>

namespace shell {

// MIME type of a served file by its extension (letter case ignored);
// "application/octet-stream" when unknown.
std::string mime_type_for(const std::string& path);

}  // namespace shell
