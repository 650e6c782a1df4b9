// The ControlTable: the 142 child controls of the main window, each with its
// class, initial text, window style, position and size. The only place for
// these facts; the entry fields' limits and masks: screen/entry_field_table.h.
#pragma once
#include <cstddef>
#include <cstdint>

#include "screen/controls.h"

enum class ControlClass : std::uint8_t { Static, Edit, Button, ComboBox };

// "STATIC", "EDIT", "BUTTON" or "COMBOBOX".
const char* ControlClassName(ControlClass controlClass);

// Window style bits, by the values of the platform's headers.
namespace control_style {
constexpr std::uint32_t kChildVisible = 0x50000000;  // WS_CHILD | WS_VISIBLE
constexpr std::uint32_t kLeft = 0x0;                 // SS_LEFT, ES_LEFT
constexpr std::uint32_t kCentre = 0x1;               // SS_CENTER
constexpr std::uint32_t kRight = 0x2;                // SS_RIGHT
constexpr std::uint32_t kUpperCase = 0x8;            // ES_UPPERCASE
constexpr std::uint32_t kAutoHScroll = 0x80;         // ES_AUTOHSCROLL
constexpr std::uint32_t kEtchedFrame = 0x12;         // SS_ETCHEDFRAME
constexpr std::uint32_t kNotify = 0x100;             // SS_NOTIFY
constexpr std::uint32_t kSunken = 0x1000;            // SS_SUNKEN
constexpr std::uint32_t kPush = 0x0;                 // BS_PUSHBUTTON
constexpr std::uint32_t kDropDownList = 0x3;         // CBS_DROPDOWNLIST
constexpr std::uint32_t kVScroll = 0x200000;         // WS_VSCROLL
constexpr std::uint32_t kFrame = 0x400000;           // WS_DLGFRAME
}  // namespace control_style

struct ControlRow {
  ControlClass controlClass;
  const char* text;     // initial text, UTF-8 in the sources
  std::uint32_t style;  // the full style, WS_CHILD | WS_VISIBLE included
  int x;
  int y;
  int width;
  int height;
};

// Row `control` (0..141); an index outside the table is a programming error.
const ControlRow& ControlTableRow(int control);

bool IsValidControl(int control);
bool IsEntryField(int control);
// The 26 numeric entry fields: every entry field but the number field (126)
// and the address field (133).
bool IsNumericEntryField(int control);

// Characters of a phone-book entry and of the dialled number (field 126).
constexpr std::size_t kPhoneNumberLength = 16;
