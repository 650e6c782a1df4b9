// The entry fields of the main window: each field's text length limit
// (EM_LIMITTEXT, set at the end of the main window's creation) and the mask
// its texts are checked against. The only place for these facts.
#pragma once
#include <cstdint>

// How a field's text is checked. The pattern of a numeric mask is the
// field's initial text in the ControlTable: "xx.xx", "xxxx.x", "xxxxx" ...,
// where x stands for a decimal digit.
enum class FieldMask : std::uint8_t {
  None,           // the number field: not checked
  Digits,         // "x" to "xxxxxx": decimal digits only
  PointInserted,  // "xx.xx", "x.xx", "xxxxx.xx": the point comes by itself
  PointTyped,     // "xxxx.x": the operator types the point
  Hexadecimal,    // the address field: digits and the capitals A to F
};

struct EntryFieldRow {
  int control;
  int limit;  // characters the operator can type or paste
  FieldMask mask;
  // The largest value a complete text may have (a 16-bit register behind
  // it); 0 for no bound.
  std::uint32_t largestValue;
};

// The 26 numeric fields, the number field and the address field.
constexpr int kEntryFieldCount = 28;
// kEntryFieldCount rows in increasing control order.
const EntryFieldRow* EntryFieldRows();
// The row of `control`, null for a control that is not an entry field.
const EntryFieldRow* EntryFieldRowOf(int control);
// The text length limit of `control`, 0 when it has none.
int TextLimitOf(int control);
