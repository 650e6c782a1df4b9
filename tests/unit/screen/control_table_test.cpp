/*
 * Holds the static table of dialog controls and the smaller table of entry fields to fixed values
 * and to each other. Selected rows are compared field by field, then a walk over all control
 * indices checks styles, sizes and bounds and counts the rows of each class. The entry field test
 * reads both tables: a numeric field's pattern in the control table must agree with its limit and
 * mask in the other. Nothing is written, so the tests share no state and can run in any order.
 */
#include "screen/control_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "screen/control_indices.h"
#include "screen/entry_field_table.h"

namespace {

using namespace control_style;

// Tells Latin letters from Cyrillic ones that look the same on screen. Only the ASCII ranges
// match, and the bytes of a Cyrillic letter in UTF-8 lie above them, so they are passed over. An
// empty text gives false.
bool HasAsciiLetter(const char* text) {
  for (; *text != '\0'; ++text) {
    const char c = *text;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  }
  return false;
}

TEST(ControlTable, RowsCarryTheirClassTextStyleAndPlace) {
  struct Expected {
    int control;
    ControlClass controlClass;
    const char* text;
    std::uint32_t style;
    int x, y, width, height;
  };
  // The styles are plain numbers instead of sums of the control_style constants, so a wrong
  // constant shows up here as well as a wrong row.
  const Expected rows[] = {
      {0, ControlClass::Static, "Адрес: ", 0x50400001, 8, 8, 177, 25},
      {1, ControlClass::Static, "", 0x50000012, 8, 48, 177, 113},
      {8, ControlClass::Static, "Измерения", 0x50001001, 32, 40, 125, 17},
      {24, ControlClass::Static, "+ ##.#", 0x50000001, 49, 112, 63, 16},
      // The numeric fields scroll (ES_AUTOHSCROLL) so that a complete text fits.
      {39, ControlClass::Edit, "xxxx.x", 0x50000080, 288, 232, 46, 16},
      {50, ControlClass::Static, "1", 0x50000101, 380, 32, 17, 17},
      {65, ControlClass::Static, "---------------------------", 0x50001001, 392, 112, 161, 25},
      {77, ControlClass::Button, "Установить соединение", 0x50000000, 8, 422, 177, 25},
      {84, ControlClass::Static, "Период для режима регулирования P =", 0x50000002, 47, 206, 297,
       16},
      {106, ControlClass::Edit, "xxxxx.xx", 0x50000080, 473, 317, 62, 16},
      {117, ControlClass::Static, "", 0x50400000, 190, 8, 378, 153},
      // The number field scrolls (ES_AUTOHSCROLL) so that 16 characters fit.
      {126, ControlClass::Edit, "", 0x50400080, 262, 25, 116, 25},
      {127, ControlClass::ComboBox, "", 0x50200003, 262, 60, 186, 100},
      {133, ControlClass::Edit, "", 0x50000088, 90, 355, 20, 16},
      {141, ControlClass::Edit, "xx", 0x50000080, 449, 413, 18, 16},
  };
  for (const Expected& e : rows) {
    SCOPED_TRACE(e.control);
    const ControlRow& row = ControlTableRow(e.control);
    EXPECT_EQ(row.controlClass, e.controlClass);
    EXPECT_STREQ(row.text, e.text);
    EXPECT_EQ(row.style, e.style);
    EXPECT_EQ(row.x, e.x);
    EXPECT_EQ(row.y, e.y);
    EXPECT_EQ(row.width, e.width);
    EXPECT_EQ(row.height, e.height);
  }
  // A run of dashes is hard to count by eye, so its length is also stated as a number.
  EXPECT_EQ(std::strlen(ControlTableRow(65).text), 27u);
}

TEST(ControlTable, EveryRowIsAVisibleChildInsideTheWindowWithOnlyItsClassFlags) {
  int counts[4] = {};
  for (int i = 0; i < kControlCount; ++i) {
    SCOPED_TRACE(i);
    const ControlRow& row = ControlTableRow(i);
    // The class value is the index, so the enumerators must stay within 0..3 for this array.
    ++counts[static_cast<int>(row.controlClass)];
    EXPECT_EQ(row.style & kChildVisible, kChildVisible);
    std::uint32_t allowed = kChildVisible | kFrame | kVScroll;
    switch (row.controlClass) {
      case ControlClass::Static:
        allowed |= kCentre | kRight | kEtchedFrame | kNotify | kSunken;
        break;
      case ControlClass::Edit:
        allowed |= kUpperCase | kAutoHScroll;
        break;
      case ControlClass::Button:
        break;
      case ControlClass::ComboBox:
        allowed |= kDropDownList;
        break;
    }
    // Any bit outside the class's set fails. Windows reads the low style bits by class: 0x80 is
    // ES_AUTOHSCROLL on an edit field but SS_NOPREFIX on a static, so one common set would let
    // mix-ups through.
    EXPECT_EQ(row.style & ~allowed, 0u);
    EXPECT_GT(row.width, 0);
    EXPECT_GT(row.height, 0);
    EXPECT_LE(row.x + row.width, 592);  // the main window's outer size
    EXPECT_LE(row.y + row.height, 524);
  }
  // The four counts add up to 142. Each pass of the loop counts one row, so they also fix
  // kControlCount; adding a control means changing its class's number here.
  EXPECT_EQ(counts[static_cast<int>(ControlClass::Static)], 86);
  EXPECT_EQ(counts[static_cast<int>(ControlClass::Edit)], 28);
  EXPECT_EQ(counts[static_cast<int>(ControlClass::Button)], 27);
  EXPECT_EQ(counts[static_cast<int>(ControlClass::ComboBox)], 1);
  EXPECT_STREQ(ControlClassName(ControlClass::Static), "STATIC");
  EXPECT_STREQ(ControlClassName(ControlClass::Edit), "EDIT");
  EXPECT_STREQ(ControlClassName(ControlClass::Button), "BUTTON");
  EXPECT_STREQ(ControlClassName(ControlClass::ComboBox), "COMBOBOX");
}

TEST(ControlTable, LatinAndCyrillicLettersOfTheModeButtons) {
  for (int control : {60, 61, 62}) EXPECT_TRUE(HasAsciiLetter(ControlTableRow(control).text));
  for (int control : {63, 64}) EXPECT_FALSE(HasAsciiLetter(ControlTableRow(control).text));
  // Compares the last two bytes only. Cyrillic letters of the same shape would be other bytes and
  // fail.
  EXPECT_STREQ(ControlTableRow(9).text + std::strlen(ControlTableRow(9).text) - 2, "PA");
}

TEST(ControlTable, TextLimitsCoverEveryEntryField) {
  int numericFields = 0;
  int previous = -1;
  for (int i = 0; i < kEntryFieldCount; ++i) {
    const EntryFieldRow& row = EntryFieldRows()[i];
    SCOPED_TRACE(row.control);
    // Strictly ascending, so a control listed twice fails too; starting from -1 lets control 0
    // come first.
    EXPECT_GT(row.control, previous);
    previous = row.control;
    EXPECT_TRUE(IsEntryField(row.control));
    if (IsNumericEntryField(row.control)) {
      ++numericFields;
      // A numeric field's limit is the length of its pattern, its initial
      // text, and a mask with a point has a pattern with one.
      const char* pattern = ControlTableRow(row.control).text;
      // Control 106 has the pattern "xxxxx.xx", 8 characters, hence the limit of 8 expected below.
      EXPECT_EQ(static_cast<std::size_t>(row.limit), std::strlen(pattern));
      const bool point = std::strchr(pattern, '.') != nullptr;
      EXPECT_EQ(point, row.mask == FieldMask::PointInserted || row.mask == FieldMask::PointTyped);
      EXPECT_NE(row.mask, FieldMask::None);
      EXPECT_NE(row.mask, FieldMask::Hexadecimal);
    }
  }
  // With the number and address fields, whose masks the loop bars to numeric fields, this makes
  // 28, the count of Edit rows above.
  EXPECT_EQ(numericFields, 26);
  EXPECT_EQ(TextLimitOf(ctl::kNumberField), 16);
  EXPECT_EQ(TextLimitOf(ctl::kAddressField), 2);
  EXPECT_EQ(TextLimitOf(106), 8);
  EXPECT_EQ(TextLimitOf(139), 1);
  // A limit of 0 means no entry field: control 0 is a label and 500 lies past the table.
  EXPECT_EQ(TextLimitOf(0), 0);
  EXPECT_EQ(TextLimitOf(500), 0);
  EXPECT_EQ(EntryFieldRowOf(ctl::kNumberField)->mask, FieldMask::None);
  EXPECT_EQ(EntryFieldRowOf(ctl::kAddressField)->mask, FieldMask::Hexadecimal);
  EXPECT_EQ(EntryFieldRowOf(ctl::kQaFlowField)->mask, FieldMask::PointTyped);
  EXPECT_EQ(EntryFieldRowOf(ctl::kQmFlowField)->mask, FieldMask::PointTyped);
  EXPECT_EQ(EntryFieldRowOf(0), nullptr);
  // The other direction: a control that IsEntryField accepts must also have a limit, even if the
  // walk over the rows did not meet it.
  for (int i = 0; i < kControlCount; ++i) {
    if (IsEntryField(i)) {
      EXPECT_GT(TextLimitOf(i), 0) << i;
    }
  }
  EXPECT_FALSE(IsEntryField(-1));
  EXPECT_FALSE(IsEntryField(kControlCount));
}

}  // namespace
