// The JPEG encoder on Linux: libjpeg-turbo, writing into memory. The library
// reports a fatal error through error_exit, which must not return: it jumps
// back to the encoder with the library's message.
#include "../jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace win {

namespace {

// Compresses an RGB picture to a JPEG in memory, at quality 100 with chroma at full resolution.
// Input that jpeg_input_refused names is turned away before the library is touched. From then on a
// fatal library error runs error_exit, which formats the message into ErrorJump and jumps back to
// the setjmp in encode_jpeg, where it becomes the output's error. The cast in error_exit relies on
// mgr being the first member, since the library only holds a pointer to that.
struct ErrorJump {
    jpeg_error_mgr mgr;
    std::jmp_buf back;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void error_exit(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<ErrorJump*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    std::longjmp(e->back, 1);
}

void output_message(j_common_ptr) {}   // warnings stay quiet

}  // namespace

JpegOutput encode_jpeg(const JpegInput& in) {
    JpegOutput out;
    if (const char* refused = jpeg_input_refused(in)) {
        out.error = refused;
        return out;
    }
    jpeg_compress_struct cinfo{};
    ErrorJump err{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // jpeg_std_error fills in every handler, so the two replacements must follow it.
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = error_exit;
    err.mgr.output_message = output_message;
    // Set before jpeg_create_compress, which can already fail; the zeroed cinfo lets
    // jpeg_destroy_compress run even then.
    if (setjmp(err.back)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        out.error = err.message;
        return out;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(in.width);
    cinfo.image_height = static_cast<JDIMENSION>(in.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    // The defaults halve the chroma both ways, so this has to come after jpeg_set_defaults.
    for (int c = 0; c < cinfo.num_components; ++c) {
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
    cinfo.optimize_coding = FALSE;   // the standard Huffman tables
    cinfo.restart_interval = 0;
    cinfo.restart_in_rows = 0;
    cinfo.write_JFIF_header = TRUE;
    jpeg_start_compress(&cinfo, TRUE);
    // The profile goes into markers, which must be written after jpeg_start_compress and before
    // the first scanline.
    if (!in.icc_profile.empty())
        jpeg_write_icc_profile(&cinfo, reinterpret_cast<const JOCTET*>(in.icc_profile.data()),
                               static_cast<unsigned>(in.icc_profile.size()));
    // jpeg_write_scanlines advances next_scanline itself. With a stride of 12, row 2 starts at
    // byte 24.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(in.rgb + static_cast<std::size_t>(cinfo.next_scanline) * in.stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // buffer and size are final only once jpeg_finish_compress has flushed the output.
    out.bytes.assign(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    out.ok = true;
    return out;
}

}  // namespace win
