#include "screen/control_scale.h"

#include <gtest/gtest.h>

#include "screen/control_table.h"

namespace {

struct ScaledCase {
  int control;
  int dpi;
  ControlBox box;
};

// Worked by hand from the table: each edge times dpi / 96, rounded to the
// nearest pixel (halves up), the size the difference of two edges.
TEST(ControlScale, BoxesAtEachResolutionAreTheTablesScaledEdges) {
  const ScaledCase cases[] = {
      // 0: 8, 8, 177 x 25 ("Адрес: ")
      {0, 96, {8, 8, 177, 25}},
      {0, 120, {10, 10, 221, 31}},  // right 231.25, bottom 41.25
      {0, 144, {12, 12, 266, 38}},  // right 277.5 -> 278, bottom 49.5 -> 50
      {0, 192, {16, 16, 354, 50}},
      // 22: 49, 64, 63 x 16 (the value of P1)
      {22, 96, {49, 64, 63, 16}},
      {22, 120, {61, 80, 79, 20}},  // left 61.25, right 140
      {22, 144, {74, 96, 94, 24}},  // left 73.5 -> 74, right 168
      {22, 192, {98, 128, 126, 32}},
      // 139: 351, 413, 9 x 16 (the narrowest field)
      {139, 96, {351, 413, 9, 16}},
      {139, 120, {439, 516, 11, 20}},  // left 438.75, top 516.25, bottom 536.25
      {139, 144, {527, 620, 13, 24}},  // left 526.5, top 619.5, bottom 643.5
      {139, 192, {702, 826, 18, 32}},
      // 127: the device list keeps the height of its open list.
      {127, 144, {393, 90, 279, 150}},
  };
  for (const ScaledCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "control " << c.control << " at " << c.dpi);
    const ControlBox box = ScaledControlBox(c.control, c.dpi);
    EXPECT_EQ(box.x, c.box.x);
    EXPECT_EQ(box.y, c.box.y);
    EXPECT_EQ(box.width, c.box.width);
    EXPECT_EQ(box.height, c.box.height);
  }
}

TEST(ControlScale, EveryControlIsTheTableAt96AndDoubledAt192) {
  for (int i = 0; i < kControlCount; ++i) {
    SCOPED_TRACE(i);
    const ControlRow& row = ControlTableRow(i);
    const ControlBox same = ScaledControlBox(i, 96);
    EXPECT_EQ(same.x, row.x);
    EXPECT_EQ(same.y, row.y);
    EXPECT_EQ(same.width, row.width);
    EXPECT_EQ(same.height, row.height);
    const ControlBox doubled = ScaledControlBox(i, 192);
    EXPECT_EQ(doubled.x, 2 * row.x);
    EXPECT_EQ(doubled.y, 2 * row.y);
    EXPECT_EQ(doubled.width, 2 * row.width);
    EXPECT_EQ(doubled.height, 2 * row.height);
  }
}

// No control loses more than a pixel to the rounding at 125 % and 150 %, so
// a text that fits its box at 96 DPI keeps its room; controls that touch at
// 96 DPI (the value beside its label) still touch.
TEST(ControlScale, SizesStayWithinAPixelOfTheProportionAndNeighboursTouch) {
  for (int dpi : {120, 144}) {
    for (int i = 0; i < kControlCount; ++i) {
      SCOPED_TRACE(testing::Message() << "control " << i << " at " << dpi);
      const ControlRow& row = ControlTableRow(i);
      const ControlBox box = ScaledControlBox(i, dpi);
      EXPECT_LE(row.width * dpi, (box.width + 1) * 96);
      EXPECT_GE(row.width * dpi, (box.width - 1) * 96);
      EXPECT_LE(row.height * dpi, (box.height + 1) * 96);
      EXPECT_GE(row.height * dpi, (box.height - 1) * 96);
    }
    SCOPED_TRACE(dpi);
    // "P1 =  " 16..49, its value 49..112, its unit 112..176.
    EXPECT_EQ(ScaledControlBox(14, dpi).x + ScaledControlBox(14, dpi).width,
              ScaledControlBox(22, dpi).x);
    EXPECT_EQ(ScaledControlBox(22, dpi).x + ScaledControlBox(22, dpi).width,
              ScaledControlBox(18, dpi).x);
  }
}

TEST(ControlScale, ClientAreaAndFontHeights) {
  EXPECT_EQ(ScaledClientSize({586, 499}, 96).width, 586);
  EXPECT_EQ(ScaledClientSize({586, 499}, 120).width, 733);   // 732.5
  EXPECT_EQ(ScaledClientSize({586, 499}, 120).height, 624);  // 623.75
  EXPECT_EQ(ScaledClientSize({586, 499}, 144).height, 749);  // 748.5
  EXPECT_EQ(ScaledClientSize({586, 499}, 192).width, 1172);
  // The dialog font: -11 at 96 DPI; a height given for another resolution
  // (the system's stock font) is brought to the window's.
  EXPECT_EQ(FontHeightAtDpi(-11, 96, 96), -11);
  EXPECT_EQ(FontHeightAtDpi(-11, 96, 120), -14);  // -13.75
  EXPECT_EQ(FontHeightAtDpi(-11, 96, 144), -17);  // -16.5
  EXPECT_EQ(FontHeightAtDpi(-11, 96, 192), -22);
  EXPECT_EQ(FontHeightAtDpi(-16, 144, 96), -11);   // -10.67
  EXPECT_EQ(FontHeightAtDpi(-17, 144, 192), -23);  // -22.67
}

// Margins round down: an edit field's room for its text keeps at least its
// proportion (a field 26 wide with margins of 3 leaves 20 at 96 DPI, and at
// 144 DPI 39 less 4 and 4, not 5 and 5).
TEST(ControlScale, MarginsRoundDown) {
  EXPECT_EQ(MarginAtDpi(3, 96, 96), 3);
  EXPECT_EQ(MarginAtDpi(3, 96, 120), 3);  // 3.75
  EXPECT_EQ(MarginAtDpi(3, 96, 144), 4);  // 4.5
  EXPECT_EQ(MarginAtDpi(3, 96, 192), 6);
  EXPECT_EQ(MarginAtDpi(5, 144, 96), 3);  // 3.33
  EXPECT_EQ(MarginAtDpi(0, 144, 192), 0);
  EXPECT_EQ(MarginAtDpi(-2, 96, 144), 0);
  EXPECT_EQ(MarginAtDpi(3, 0, 144), 4);  // an unknown resolution is 96
}

TEST(ControlScale, ResolutionsBelowOneAreTheLayoutsOwn) {
  EXPECT_EQ(ScaleToDpi(177, 0), 177);
  EXPECT_EQ(ScaleToDpi(177, -144), 177);
  EXPECT_EQ(FontHeightAtDpi(-11, 0, 0), -11);
  EXPECT_EQ(ScaleToDpi(-3, 144), -5);  // -4.5, halves away from zero
}

}  // namespace
