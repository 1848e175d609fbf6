/*
 * Turns bitmaps into JPEG, PNG or BMP bytes and image bytes back into bitmaps with the Windows
 * Imaging Component. Encode and Decode each enter COM, make a factory and build a chain of WIC
 * objects from it, then move the pixels one row at a time through a buffer. Failed calls there go
 * through Check to Raise, which throws EInvalidGraphic. The Apartment is declared before the
 * references so that it is destroyed after them: interfaces must be released before COM is left.
 */
#include "platform/gfx/wic_win32.h"

#include <objbase.h>
#include <wincodec.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/rtl/exception.h"

namespace gfx::wic {
namespace {

const char* KindName(FileKind kind) { return kind == FileKind::Jpeg ? "JPEG" : kind == FileKind::Png ? "PNG" : "BMP"; }

// The longest text, a four-letter name with eight hex digits, takes 21 bytes with its end.
// E_INVALIDARG for a PNG reads "PNG error #80070057".
[[noreturn]] void Raise(FileKind kind, HRESULT hr) {
  char text[64];
  std::snprintf(text, sizeof text, "%s error #%08lX", KindName(kind), static_cast<unsigned long>(hr));
  throw rtl::EInvalidGraphic(text);
}

void Check(FileKind kind, HRESULT hr) {
  if (FAILED(hr)) Raise(kind, hr);
}

// A COM reference released at the end of its scope.
template <typename T>
class Ref {
 public:
  Ref() = default;
  ~Ref() {
    if (p_) p_->Release();
  }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  // Hands out the raw pointer's address for calls that return an interface. Use it only while
  // empty: a pointer already held would be overwritten without a release.
  T** operator&() { return &p_; }
  T* operator->() const { return p_; }
  T* get() const { return p_; }

 private:
  T* p_ = nullptr;
};

// COM on the calling thread for the length of one call: a thread that has an apartment keeps it as it is.
class Apartment {
 public:
  // S_FALSE, for a thread already in such an apartment, counts as success and needs its own
  // CoUninitialize. A thread in a single-threaded apartment gets a failure code, which must not be
  // balanced.
  Apartment() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
  ~Apartment() {
    if (initialised_) CoUninitialize();
  }
  Apartment(const Apartment&) = delete;
  Apartment& operator=(const Apartment&) = delete;

 private:
  bool initialised_;
};

void Factory(FileKind kind, Ref<IWICImagingFactory>& factory) {
  Check(kind, CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                               reinterpret_cast<void**>(&factory)));
}

const GUID& Container(FileKind kind) {
  return kind == FileKind::Jpeg ? GUID_ContainerFormatJpeg : kind == FileKind::Png ? GUID_ContainerFormatPng
                                                                                  : GUID_ContainerFormatBmp;
}

}  // namespace

void Encode(const TBitmap& bitmap, FileKind kind, float quality, rtl::TStream& stream) {
  if (bitmap.Empty()) Raise(kind, E_INVALIDARG);
  const Apartment apartment;
  Ref<IWICImagingFactory> factory;
  Factory(kind, factory);
  Ref<IStream> memory;
  // TRUE makes the stream own its memory block, so the handle fetched from it further down is
  // unlocked but not freed here.
  Check(kind, CreateStreamOnHGlobal(nullptr, TRUE, &memory));
  Ref<IWICBitmapEncoder> encoder;
  Check(kind, factory->CreateEncoder(Container(kind), nullptr, &encoder));
  Check(kind, encoder->Initialize(memory.get(), WICBitmapEncoderNoCache));
  Ref<IWICBitmapFrameEncode> frame;
  Ref<IPropertyBag2> options;
  Check(kind, encoder->CreateNewFrame(&frame, &options));
  // The options take effect when the frame is initialised with them, so the quality has to be
  // written before that call.
  if (kind == FileKind::Jpeg && options.get()) {
    PROPBAG2 option{};
    option.pstrName = const_cast<LPOLESTR>(L"ImageQuality");
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_R4;
    value.fltVal = quality;
    Check(kind, options->Write(1, &option, &value));
  }
  Check(kind, frame->Initialize(options.get()));
  const UINT width = static_cast<UINT>(bitmap.Width()), height = static_cast<UINT>(bitmap.Height());
  Check(kind, frame->SetSize(width, height));
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  // The encoder may replace the format with the nearest one it supports and still succeed, hence
  // the comparison that follows; the rows below are laid out as 24-bit BGR only.
  Check(kind, frame->SetPixelFormat(&format));
  if (!IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) Raise(kind, WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT);
  // Rows top first, three bytes a pixel.
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    const uint8_t* source = bitmap.ScanLine(y);
    if (bitmap.BytesPerPixel() == 3) {
      std::memcpy(row.data(), source, row.size());
    } else {
      for (UINT x = 0; x < width; ++x) std::memcpy(&row[x * 3], source + x * 4, 3);
    }
    Check(kind, frame->WritePixels(1, static_cast<UINT>(row.size()), static_cast<UINT>(row.size()), row.data()));
  }
  Check(kind, frame->Commit());
  Check(kind, encoder->Commit());

  STATSTG info{};
  // The length comes from the stream because the memory block behind it can be larger than what
  // was written.
  Check(kind, memory->Stat(&info, STATFLAG_NONAME));
  HGLOBAL global = nullptr;
  Check(kind, GetHGlobalFromStream(memory.get(), &global));
  const void* bytes = GlobalLock(global);
  if (!bytes) Raise(kind, E_OUTOFMEMORY);
  try {
    stream.WriteBuffer(bytes, static_cast<int64_t>(info.cbSize.QuadPart));
  } catch (...) {
    GlobalUnlock(global);
    throw;
  }
  GlobalUnlock(global);
}

// The kind only names the error here; WIC picks the decoder from the data itself.
TBitmap Decode(const uint8_t* data, size_t size, uint64_t maxPixels, FileKind kind) {
  if (size == 0 || size > 0xFFFFFFFFu) Raise(kind, WINCODEC_ERR_BADHEADER);
  const Apartment apartment;
  Ref<IWICImagingFactory> factory;
  Factory(kind, factory);
  Ref<IWICStream> memory;
  Check(kind, factory->CreateStream(&memory));
  // WIC reads the caller's bytes in place, so they must stay valid until the rows are copied out.
  Check(kind, memory->InitializeFromMemory(const_cast<BYTE*>(data), static_cast<DWORD>(size)));
  Ref<IWICBitmapDecoder> decoder;
  Check(kind, factory->CreateDecoderFromStream(memory.get(), nullptr, WICDecodeMetadataCacheOnDemand, &decoder));
  Ref<IWICBitmapFrameDecode> frame;
  Check(kind, decoder->GetFrame(0, &frame));
  UINT width = 0, height = 0;
  Check(kind, frame->GetSize(&width, &height));
  // Multiplied in 64 bits, before any pixel memory is allocated: 65536 by 65536 would wrap to 0 in
  // 32 bits and pass the limit.
  if (uint64_t{width} * height > maxPixels || width > INT32_MAX || height > INT32_MAX)
    Raise(kind, WINCODEC_ERR_IMAGESIZEOUTOFRANGE);
  // 32 bits a pixel: every format WIC reads converts to it (grey and paletted files included), and the fourth
  // byte is dropped here.
  Ref<IWICBitmapSource> converted;
  Check(kind, WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, frame.get(), &converted));
  TBitmap out(static_cast<int32_t>(width), static_cast<int32_t>(height));
  std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
  for (UINT y = 0; y < height; ++y) {
    const WICRect line{0, static_cast<INT>(y), static_cast<INT>(width), 1};
    Check(kind, converted->CopyPixels(&line, width * 4, static_cast<UINT>(row.size()), row.data()));
    uint8_t* target = out.ScanLine(static_cast<int32_t>(y));
    for (UINT x = 0; x < width; ++x) std::memcpy(target + x * 3, &row[x * 4], 3);
  }
  return out;
}

}  // namespace gfx::wic
