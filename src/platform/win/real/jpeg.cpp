// The JPEG encoder on Windows: the system's imaging component (the mingw
// toolchain has no libjpeg-turbo). Quality 1.0 and 4:4:4 sampling are the
// encoder's options; the display's profile goes in as the frame's colour
// context, which the encoder writes as the ICC segments. An encoder that
// cannot take a colour context writes the picture without it.
#include "../jpeg.h"

#include "win32.h"

#include <objidl.h>
#include <wincodec.h>

#include <vector>

namespace win {

namespace {

// Holds one COM reference and releases it at the end of the scope. Copying is deleted because a
// copy without AddRef would release the same reference twice.
template <class T>
class Com {
public:
    Com() = default;
    ~Com() {
        if (p_) p_->Release();
    }
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    // For calls that return an object through a pointer argument. It does not release a pointer
    // already held, so it is meant for an empty Com.
    T** put() { return &p_; }
    T* operator->() const { return p_; }
    T* get() const { return p_; }

private:
    T* p_ = nullptr;
};

std::string failure_text(const char* step, ::HRESULT hr) {
    return std::string("Encodage JPEG impossible (") + step + ") : " + real::os_error_text(static_cast<::DWORD>(hr));
}

}  // namespace

JpegOutput encode_jpeg(const JpegInput& in) {
    JpegOutput out;
    // A non-null result is the reason for refusal, and it is checked before COM is started.
    if (const char* refused = jpeg_input_refused(in)) {
        out.error = refused;
        return out;
    }
    const ::HRESULT init = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // Only a successful start may be balanced by CoUninitialize. If the thread already uses
    // another COM mode the call fails, and the encoding still goes ahead in that mode.
    const bool uninit = SUCCEEDED(init);
    auto done = [&](JpegOutput r) {
        if (uninit) ::CoUninitialize();
        return r;
    };
    auto fail = [&](const char* step, ::HRESULT hr) {
        out.error = failure_text(step, hr);
        return done(out);
    };

    ::HRESULT hr;
    Com<IWICImagingFactory> factory;
    hr = ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(factory.put()));
    if (FAILED(hr)) return fail("fabrique", hr);
    Com<IStream> memory;
    // TRUE ties the memory block to the stream: it is freed with the stream's last release, so the
    // result has to be copied out before that.
    hr = ::CreateStreamOnHGlobal(nullptr, TRUE, memory.put());
    if (FAILED(hr)) return fail("flux", hr);
    Com<IWICBitmapEncoder> encoder;
    hr = factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, encoder.put());
    if (SUCCEEDED(hr)) hr = encoder->Initialize(memory.get(), WICBitmapEncoderNoCache);
    if (FAILED(hr)) return fail("encodeur", hr);

    Com<IWICBitmapFrameEncode> frame;
    Com<IPropertyBag2> options;
    hr = encoder->CreateNewFrame(frame.put(), options.put());
    if (FAILED(hr)) return fail("image", hr);
    {
        PROPBAG2 names[2] = {};
        // pstrName is declared non-const, hence the cast.
        names[0].pstrName = const_cast<wchar_t*>(L"ImageQuality");
        names[1].pstrName = const_cast<wchar_t*>(L"JpegYCrCbSubsampling");
        VARIANT values[2];
        ::VariantInit(&values[0]);
        ::VariantInit(&values[1]);
        // The encoder expects these exact variant types: a 4-byte float for the quality and a
        // single byte for the sampling.
        values[0].vt = VT_R4;
        values[0].fltVal = 1.0f;
        values[1].vt = VT_UI1;
        values[1].bVal = WICJpegYCrCbSubsampling444;
        hr = options->Write(2, names, values);
        if (FAILED(hr)) return fail("options", hr);
    }
    // The options count only if they are written before this call, which fixes them for the frame.
    hr = frame->Initialize(options.get());
    if (SUCCEEDED(hr)) hr = frame->SetSize(static_cast<UINT>(in.width), static_cast<UINT>(in.height));
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    if (SUCCEEDED(hr)) hr = frame->SetPixelFormat(&format);
    if (FAILED(hr)) return fail("format", hr);
    // SetPixelFormat can succeed and still put the nearest supported format into the variable. The
    // rows built below fit 24-bit BGR only, so any other answer is a failure.
    if (!IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) return fail("format", E_FAIL);

    if (!in.icc_profile.empty()) {
        Com<IWICColorContext> context;
        // Failures here are passed over on purpose: the picture is then written without its
        // profile.
        if (SUCCEEDED(factory->CreateColorContext(context.put())) &&
            SUCCEEDED(context->InitializeFromMemory(reinterpret_cast<const BYTE*>(in.icc_profile.data()),
                                                    static_cast<UINT>(in.icc_profile.size())))) {
            IWICColorContext* contexts[1] = {context.get()};
            (void)frame->SetColorContexts(1, contexts);
        }
    }

    // The encoder takes blue, green, red rows.
    const UINT stride = static_cast<UINT>(in.width) * 3;
    // Rows are packed without padding: a width of 5 gives a stride of 15 bytes. The source has its
    // own in.stride, which may be larger, so the two row offsets are computed separately.
    std::vector<BYTE> bgr(static_cast<std::size_t>(stride) * in.height);
    for (int y = 0; y < in.height; ++y) {
        const std::uint8_t* src = in.rgb + static_cast<std::size_t>(y) * in.stride;
        BYTE* dst = bgr.data() + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < in.width; ++x) {
            // Red and blue change places: the source bytes 10, 20, 30 become 30, 20, 10.
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    hr = frame->WritePixels(static_cast<UINT>(in.height), stride, static_cast<UINT>(bgr.size()), bgr.data());
    // The frame must be committed before the encoder, whose own commit finishes the file in the
    // stream.
    if (SUCCEEDED(hr)) hr = frame->Commit();
    if (SUCCEEDED(hr)) hr = encoder->Commit();
    if (FAILED(hr)) return fail("écriture", hr);

    ULARGE_INTEGER end{};
    LARGE_INTEGER zero{};
    hr = memory->Seek(zero, STREAM_SEEK_CUR, &end);
    HGLOBAL global = nullptr;
    if (SUCCEEDED(hr)) hr = ::GetHGlobalFromStream(memory.get(), &global);
    if (FAILED(hr)) return fail("lecture", hr);
    const void* bytes = ::GlobalLock(global);
    if (!bytes) return fail("lecture", E_FAIL);
    // Copies the bytes while the block is locked; the pointer is not valid after the unlock.
    out.bytes.assign(static_cast<const char*>(bytes), static_cast<std::size_t>(end.QuadPart));
    ::GlobalUnlock(global);
    out.ok = true;
    return done(out);
}

}  // namespace win
