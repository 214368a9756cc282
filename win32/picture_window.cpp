/*
 * Decodes a JPEG carried as a resource into a GDI bitmap and shows it stretched in a modal window.
 * The constructor decodes before it creates the window, so the first WM_PAINT already finds a
 * picture. After that, each size change invalidates the client area and paint() scales the kept
 * bitmap anew, without reading the JPEG again. Whoever calls loadSwitcherPicture() owns the bitmap
 * it returns.
 */
#include "win32/picture_window.h"

#include <objbase.h>
#include <wincodec.h>

#include <stdexcept>
#include <string>

#include "win32/control_binder.h"

namespace lumtor::win32_ui {

namespace {

constexpr int kPictureResource = 101;

void check(HRESULT result, const char* step) {
  if (FAILED(result)) {
    throw std::runtime_error(std::string("the switcher's picture cannot be shown: ") + step + " failed (0x" +
                             std::to_string(static_cast<unsigned long>(result)) + ")");
  }
}

// Releases its COM pointer on every way out of the scope, including when check() throws halfway.
// Several in one function go in reverse order, so the converter is released before the factory.
template <typename T>
struct Released {
  T* p = nullptr;
  ~Released() {
    if (p) p->Release();
  }
};

}  // namespace

HBITMAP loadSwitcherPicture(SIZE& size) {
  HMODULE module = ::GetModuleHandleW(nullptr);
  HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(kPictureResource), MAKEINTRESOURCEW(10));  // RT_RCDATA
  if (!found) throw std::runtime_error("the switcher's picture is missing from the program");
  const auto* bytes = static_cast<const BYTE*>(::LockResource(::LoadResource(module, found)));
  const DWORD length = ::SizeofResource(module, found);
  check(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), "COM");
  Released<IWICImagingFactory> factory;
  check(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory.p)),
        "the imaging factory");
  Released<IWICStream> stream;
  check(factory.p->CreateStream(&stream.p), "the stream");
  // The stream reads the resource bytes in place without copying them; they stay mapped as long as
  // the module is loaded.
  check(stream.p->InitializeFromMemory(const_cast<BYTE*>(bytes), length), "the stream");
  Released<IWICBitmapDecoder> decoder;
  check(factory.p->CreateDecoderFromStream(stream.p, nullptr, WICDecodeMetadataCacheOnDemand, &decoder.p), "the JPEG decoder");
  Released<IWICBitmapFrameDecode> frame;
  check(decoder.p->GetFrame(0, &frame.p), "the picture's frame");
  Released<IWICFormatConverter> converter;
  check(factory.p->CreateFormatConverter(&converter.p), "the converter");
  check(converter.p->Initialize(frame.p, GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0,
                                WICBitmapPaletteTypeCustom),
        "the converter");
  UINT width = 0, height = 0;
  check(converter.p->GetSize(&width, &height), "the picture's size");
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = static_cast<LONG>(width);
  // A negative height makes the rows run from top to bottom, the order in which CopyPixels writes
  // them.
  info.bmiHeader.biHeight = -static_cast<LONG>(height);
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* pixels = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (!bitmap) throw std::runtime_error("the switcher's picture takes more memory than there is");
  // At four bytes a pixel the rows need no padding: 100 by 50 pixels give a stride of 400 and a
  // buffer of 20000 bytes.
  const HRESULT copied = converter.p->CopyPixels(nullptr, width * 4, width * height * 4, static_cast<BYTE*>(pixels));
  // The bitmap has no guard object, so it is deleted before check() throws.
  if (FAILED(copied)) ::DeleteObject(bitmap);
  check(copied, "decoding");
  size = {static_cast<LONG>(width), static_cast<LONG>(height)};
  return bitmap;
}

PictureWindow::PictureWindow(HWND owner) : picture_(loadSwitcherPicture(size_)) {
  create(L"Comutadora USB", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, owner, kOuterWidth, kOuterHeight);
  nameWindow(hwnd(), "fmImagem");
}

PictureWindow::~PictureWindow() { ::DeleteObject(picture_); }

void PictureWindow::paint() {
  PAINTSTRUCT painting;
  HDC dc = ::BeginPaint(hwnd(), &painting);
  RECT client;
  ::GetClientRect(hwnd(), &client);
  HDC source = ::CreateCompatibleDC(dc);
  HGDIOBJ old = ::SelectObject(source, picture_);
  ::SetStretchBltMode(dc, HALFTONE);
  ::SetBrushOrgEx(dc, 0, 0, nullptr);
  ::StretchBlt(dc, 0, 0, client.right, client.bottom, source, 0, 0, size_.cx, size_.cy, SRCCOPY);
  ::SelectObject(source, old);
  ::DeleteDC(source);
  ::EndPaint(hwnd(), &painting);
}

LRESULT PictureWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: paint(); return 0;
    // Reports the background as erased: paint() covers the whole client area, and filling it first
    // would flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: ::InvalidateRect(hwnd(), nullptr, FALSE); return 0;
    default: return ModalWindow::handle(message, wParam, lParam);
  }
}

}  // namespace lumtor::win32_ui
