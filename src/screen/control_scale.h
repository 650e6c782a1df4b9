// The layout at a display's resolution: the control table is drawn for 96
// dots per inch; above it every position, size and font height grows by
// dpi / 96, so that the layout keeps its proportions.
#pragma once

constexpr int kLayoutDpi = 96;

// `value` at `dpi`, rounded to the nearest whole pixel (halves away from
// zero). A resolution below 1 is taken as the layout's own.
int ScaleToDpi(int value, int dpi);

struct ControlBox {
  int x;
  int y;
  int width;
  int height;
};

// The box of control `control` (0..141) at `dpi`. The edges are scaled, not
// the sizes: controls that touch at 96 DPI still touch, and a box is never
// more than one pixel narrower than its exact proportion.
ControlBox ScaledControlBox(int control, int dpi);

// The main window's client area: the layout's size at 96 DPI (the window
// of 592 by 524 less the frame at 96 DPI, given) scaled to `dpi`.
struct ClientSize {
  int width;
  int height;
};
ClientSize ScaledClientSize(ClientSize atLayoutDpi, int dpi);

// A margin (0 or more) taken at `fromDpi`, at `toDpi`, rounded down: the
// room it leaves a text never shrinks below its proportion.
int MarginAtDpi(int margin, int fromDpi, int toDpi);

// The height of a font given for `fromDpi` (a negative height is a character
// height, as in a LOGFONT) at `toDpi`.
int FontHeightAtDpi(int height, int fromDpi, int toDpi);
