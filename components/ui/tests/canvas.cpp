#include "components/ui/tests/canvas.h"

#include <cstring>

namespace components::testing {

MemoryCanvas::MemoryCanvas(int width, int height, COLORREF fill) : width_(width), height_(height) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;  // top-down
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  dc_ = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  bits_ = static_cast<std::uint32_t*>(bits);
  old_ = SelectObject(dc_, bitmap_);
  Fill(fill);
}

MemoryCanvas::~MemoryCanvas() {
  SelectObject(dc_, old_);
  DeleteObject(bitmap_);
  DeleteDC(dc_);
}

void MemoryCanvas::Fill(COLORREF color) {
  HBRUSH b = CreateSolidBrush(color);
  RECT r{0, 0, width_, height_};
  FillRect(dc_, &r, b);
  DeleteObject(b);
  GdiFlush();
}

COLORREF MemoryCanvas::Pixel(int x, int y) const {
  GdiFlush();
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
  std::uint32_t v = bits_[y * width_ + x];
  return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

int MemoryCanvas::Count(COLORREF color, int x0, int y0, int x1, int y1) const {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += Pixel(x, y) == color;
  return n;
}

int MemoryCanvas::FirstColumnNot(COLORREF background) const {
  for (int x = 0; x < width_; ++x)
    for (int y = 0; y < height_; ++y)
      if (Pixel(x, y) != background) return x;
  return -1;
}

int MemoryCanvas::LastColumnNot(COLORREF background) const {
  for (int x = width_ - 1; x >= 0; --x)
    for (int y = 0; y < height_; ++y)
      if (Pixel(x, y) != background) return x;
  return -1;
}

bool MemoryCanvas::SameAs(const MemoryCanvas& other) const {
  GdiFlush();
  return width_ == other.width_ && height_ == other.height_ &&
         std::memcmp(bits_, other.bits_, static_cast<std::size_t>(width_) * height_ * 4) == 0;
}

std::string Rgb(COLORREF c) {
  return "(" + std::to_string(GetRValue(c)) + ", " + std::to_string(GetGValue(c)) + ", " +
         std::to_string(GetBValue(c)) + ")";
}

}  // namespace components::testing
