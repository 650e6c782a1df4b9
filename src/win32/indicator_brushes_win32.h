// The six solid fills of the colour rules (IndicatorBrushes), created once
// while the main window is created and released when it is destroyed, both
// in the order of the Fill enumeration.
#pragma once
#include <windows.h>

#include "panels/indicator_colours.h"

class IndicatorBrushes {
 public:
  IndicatorBrushes() = default;
  ~IndicatorBrushes() { Release(); }
  IndicatorBrushes(const IndicatorBrushes&) = delete;
  IndicatorBrushes& operator=(const IndicatorBrushes&) = delete;

  void Create();
  // Each fill is marked not held as soon as it is deleted; releasing what is
  // not held does nothing.
  void Release();
  // Null while not created (the controls then keep the default colours).
  HBRUSH Brush(Fill fill) const;

 private:
  HBRUSH brushes_[kFillCount] = {};
};

inline COLORREF ToColorRef(Rgb colour) {
  return RGB(colour.red, colour.green, colour.blue);
}
