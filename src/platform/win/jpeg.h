// The JPEG encoder of the wallpaper photographs: a baseline JFIF file at
// quality 100 from RGB pixels, every component sampled 1 × 1, the standard
// Huffman tables, no restart markers, and the display's colour profile
// embedded as the ICC segments (APP2 "ICC_PROFILE") when one is given.
//
// Linux: libjpeg-turbo (linux/jpeg.cpp). Windows: the system's imaging
// encoder (real/jpeg.cpp), which writes the profile as the frame's colour
// context.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace win {

struct JpegInput {
    const std::uint8_t* rgb = nullptr;   // height rows of width × 3 bytes, top row first
    int width = 0;
    int height = 0;
    std::size_t stride = 0;              // bytes from one row to the next
    std::string_view icc_profile;        // empty: none embedded
};

// Why the input cannot be encoded (no pixels, no size, rows shorter than
// the width); none when it can.
inline const char* jpeg_input_refused(const JpegInput& in) {
    if (!in.rgb || in.width < 1 || in.height < 1 || in.stride < static_cast<std::size_t>(in.width) * 3)
        return "Image à encoder invalide";
    return nullptr;
}

struct JpegOutput {
    bool ok = false;
    std::string bytes;   // the file, when ok
    std::string error;   // the encoder's text, when not
};
JpegOutput encode_jpeg(const JpegInput& in);

}  // namespace win
