/*
 * Keeps the typing limit, mask and largest value of each entry field in one constant table,
 * searched by control index. EntryFieldRowOf does the search and TextLimitOf builds on it, while
 * EntryFieldRows hands out the whole table for a caller to walk with kEntryFieldCount.
 */
#include "screen/entry_field_table.h"

#include "screen/control_indices.h"
#include "screen/control_table.h"

namespace {

constexpr FieldMask kDigits = FieldMask::Digits;
constexpr FieldMask kInserted = FieldMask::PointInserted;
constexpr FieldMask kTyped = FieldMask::PointTyped;
// Needed because length alone does not bound the value: five digits reach 99999, but 16 bits end
// at 65535.
constexpr std::uint32_t k16Bit = 65535;

// A numeric row's limit is the length of its pattern, point included: "xx.xx" gives 5, "xxxxx.xx"
// gives 8. Change both together.
constexpr EntryFieldRow kEntryFieldRows[kEntryFieldCount] = {
    {ctl::kPaUpperField, 5, kInserted, 0},
    {ctl::kPaLowerField, 5, kInserted, 0},
    {ctl::kQaUpperField, 5, kInserted, 0},
    {ctl::kQaLowerField, 5, kInserted, 0},
    {ctl::kQaFlowField, 6, kTyped, 0},
    {ctl::kQmUpperField, 5, kInserted, 0},
    {ctl::kQmLower1Field, 5, kInserted, 0},
    {ctl::kQmLower2Field, 5, kInserted, 0},
    {ctl::kQmFlowField, 6, kTyped, 0},
    // The periods and the failure delay go into 16-bit registers.
    {ctl::kPressurePeriodField, 5, kDigits, k16Bit},
    {ctl::kFlowPeriodField, 5, kDigits, k16Bit},
    {ctl::kFailureDelayField, 5, kDigits, k16Bit},
    {ctl::kDeltaPField, 5, kInserted, 0},
    {ctl::kP2MaxField, 5, kInserted, 0},
    {ctl::kP2MinField, 5, kInserted, 0},
    {ctl::kValveAreaField, 8, kInserted, 0},
    {ctl::kDeltaGField, 3, kDigits, 0},
    {ctl::kForcedModeField, 4, kInserted, 0},
    {ctl::kP1RangeField, 2, kDigits, 0},
    {ctl::kP2RangeField, 2, kDigits, 0},
    {ctl::kValve7WeightField, 3, kDigits, 0},
    {ctl::kValve8WeightField, 3, kDigits, 0},
    // A phone-book entry and the dialled number hold 16 characters.
    {ctl::kNumberField, static_cast<int>(kPhoneNumberLength), FieldMask::None, 0},
    // The address is two hexadecimal digits; AddressText holds at most 7.
    {ctl::kAddressField, 2, FieldMask::Hexadecimal, 0},
    {ctl::kFilterFactorField, 6, kDigits, 0},
    {ctl::kFilterSequenceField, 2, kDigits, 0},
    {ctl::kFilterTimeField, 1, kDigits, 0},
    {ctl::kPtimeDivisorField, 2, kDigits, 0},
};

}  // namespace

const EntryFieldRow* EntryFieldRows() {
  return kEntryFieldRows;
}

const EntryFieldRow* EntryFieldRowOf(int control) {
  for (const EntryFieldRow& row : kEntryFieldRows) {
    if (row.control == control) return &row;
  }
  return nullptr;
}

int TextLimitOf(int control) {
  const EntryFieldRow* row = EntryFieldRowOf(control);
  // The 0 means "no row", not "no typing": EM_LIMITTEXT takes 0 as the control's default maximum.
  return row == nullptr ? 0 : row->limit;
}
