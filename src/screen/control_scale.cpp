/*
 * Converts layout coordinates, font heights and text margins between display resolutions, in whole
 * pixels. Positions, sizes and fonts share one rounding helper, while margins truncate instead. A
 * resolution below 1 on either side counts as 96, which also keeps every divisor above zero.
 */
#include "screen/control_scale.h"

#include <cstdint>

#include "screen/control_table.h"

namespace {

int ValidDpi(int dpi) {
  return dpi >= 1 ? dpi : kLayoutDpi;
}

// value * numerator / denominator, rounded to the nearest (halves away from
// zero), in 64 bits so that no product overflows.
int MulDivRounded(int value, int numerator, int denominator) {
  const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
  const std::int64_t half = denominator / 2;
  const std::int64_t quotient =
      product >= 0 ? (product + half) / denominator : -((-product + half) / denominator);
  return static_cast<int>(quotient);
}

}  // namespace

int ScaleToDpi(int value, int dpi) {
  return MulDivRounded(value, ValidDpi(dpi), kLayoutDpi);
}

ControlBox ScaledControlBox(int control, int dpi) {
  const ControlRow& row = ControlTableRow(control);
  const int left = ScaleToDpi(row.x, dpi);
  const int top = ScaleToDpi(row.y, dpi);
  // Scaling the far edge keeps neighbours joined: at 144, control 22 runs from 49 to 112, giving
  // 74 to 168, where control 18 begins. Its width scaled alone, 63 to 95, would end at 169.
  const int right = ScaleToDpi(row.x + row.width, dpi);
  const int bottom = ScaleToDpi(row.y + row.height, dpi);
  return ControlBox{left, top, right - left, bottom - top};
}

ClientSize ScaledClientSize(ClientSize atLayoutDpi, int dpi) {
  return ClientSize{ScaleToDpi(atLayoutDpi.width, dpi), ScaleToDpi(atLayoutDpi.height, dpi)};
}

int FontHeightAtDpi(int height, int fromDpi, int toDpi) {
  return MulDivRounded(height, ValidDpi(toDpi), ValidDpi(fromDpi));
}

int MarginAtDpi(int margin, int fromDpi, int toDpi) {
  if (margin <= 0) return 0;
  const std::int64_t scaled = static_cast<std::int64_t>(margin) * ValidDpi(toDpi);
  return static_cast<int>(scaled / ValidDpi(fromDpi));
}
