// A memory bitmap with a device context, for painting tests that read
// pixels back.
#pragma once

#include <cstdint>
#include <string>

#include "base/winapi_win.h"

namespace components::testing {

class MemoryCanvas {
 public:
  MemoryCanvas(int width, int height, COLORREF fill = RGB(0x12, 0x34, 0x56));
  ~MemoryCanvas();
  MemoryCanvas(const MemoryCanvas&) = delete;
  MemoryCanvas& operator=(const MemoryCanvas&) = delete;

  HDC Dc() const { return dc_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  COLORREF Pixel(int x, int y) const;
  void Fill(COLORREF color);
  // Number of pixels of this colour inside [x0, x1) x [y0, y1).
  int Count(COLORREF color, int x0, int y0, int x1, int y1) const;
  // Leftmost / rightmost column holding a pixel of a colour other than
  // `background`, or -1.
  int FirstColumnNot(COLORREF background) const;
  int LastColumnNot(COLORREF background) const;
  bool SameAs(const MemoryCanvas& other) const;

 private:
  int width_, height_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  std::uint32_t* bits_ = nullptr;
};

// "(r, g, b)" for failure messages.
std::string Rgb(COLORREF c);

}  // namespace components::testing
