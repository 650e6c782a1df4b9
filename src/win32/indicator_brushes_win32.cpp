/*
 * Creates only the brushes still missing, so a repeated Create leaks none, deletes those held, and
 * finds one by its Fill, giving null for a value out of range.
 */
#include "win32/indicator_brushes_win32.h"

void IndicatorBrushes::Create() {
  for (int i = 0; i < kFillCount; ++i) {
    if (brushes_[i] == nullptr) {
      brushes_[i] = CreateSolidBrush(ToColorRef(FillColour(static_cast<Fill>(i))));
    }
  }
}

void IndicatorBrushes::Release() {
  for (HBRUSH& brush : brushes_) {
    if (brush != nullptr) DeleteObject(brush);
    brush = nullptr;
  }
}

HBRUSH IndicatorBrushes::Brush(Fill fill) const {
  const int index = static_cast<int>(fill);
  return index >= 0 && index < kFillCount ? brushes_[index] : nullptr;
}
