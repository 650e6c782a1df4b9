/*
 * Holds the main window's layout as one constant table and answers questions about it by control
 * index. A row's place in the array is its index, so inserting or moving a row renumbers the ones
 * after it. Groups of rows share the same area of the window (the frame in row 78 lies over rows 3
 * and 4), and neighbouring indices let Controls::ShowRange switch such a group in one call.
 * Lookups go through ControlTableRow, and the entry field tests build on it. Nothing here changes
 * at run time, so the functions need no set-up and no order of calls.
 */
#include "screen/control_table.h"

#include <cassert>

#include "screen/control_indices.h"

namespace {

using namespace control_style;

// The class and the style flags of a row belong together, because Win32 reads the low style bits
// differently for each window class. The value 1 (kCentre) centres the text of a static control,
// but on a button it means BS_DEFPUSHBUTTON. When a row changes its class, its flags have to be
// chosen again.
constexpr ControlClass kSt = ControlClass::Static;
// This class alone makes a row an entry field: IsEntryField compares with it and keeps no list of
// its own. The 28 rows that carry it are 35 to 43, 100 to 112, 126, 133, 135, 137, 139 and 141,
// which agrees with kEntryFieldCount in entry_field_table.h.
constexpr ControlClass kEd = ControlClass::Edit;
// kPush is 0, so the style of a button row comes to exactly 0x50000000; the flag adds no bit and
// only tells the reader which kind of button is meant.
constexpr ControlClass kBu = ControlClass::Button;
// Used by row 127 alone. For a drop-down combo box the height given at creation takes in the
// opened list, so the 100 there is not the height of the closed box; cutting it to the 16 or 25 of
// an edit field would take away the room for the list. The full style of that row is 0x50000000 +
// 0x3 + 0x200000 = 0x50200003.
constexpr ControlClass kCo = ControlClass::ComboBox;

// Every control is a visible child window (WS_CHILD | WS_VISIBLE) with the
// further flags of its row. The numeric entry fields scroll, so that every
// character of a complete text fits however wide the digits are drawn.
constexpr ControlRow kControlRows[kControlCount] = {
    /* 0 */ {kSt, "Адрес: ", kChildVisible | kCentre | kFrame, 8, 8, 177, 25},
    /* 1 */ {kSt, "", kChildVisible | kEtchedFrame, 8, 48, 177, 113},
    /* 2 */ {kSt, "", kChildVisible | kEtchedFrame, 208, 16, 137, 129},
    /* 3 */ {kSt, "", kChildVisible | kEtchedFrame, 208, 168, 137, 153},
    /* 4 */ {kSt, "", kChildVisible | kEtchedFrame, 28, 176, 137, 177},
    /* 5 */ {kSt, "", kChildVisible | kEtchedFrame, 368, 16, 209, 49},
    /* 6 */ {kSt, "", kChildVisible | kEtchedFrame, 368, 88, 209, 65},
    /* 7 */ {kSt, "", kChildVisible | kEtchedFrame, 408, 272, 89, 73},
    /* 8 */ {kSt, "Измерения", kChildVisible | kCentre | kSunken, 32, 40, 125, 17},
    /* 9 */ {kSt, "уставки PA", kChildVisible | kCentre | kSunken, 216, 8, 121, 17},
    /* 10 */ {kSt, "уставки QA", kChildVisible | kCentre | kSunken, 216, 160, 121, 17},
    /* 11 */ {kSt, "уставки QM", kChildVisible | kCentre | kSunken, 36, 168, 121, 17},
    /* 12 */ {kSt, "Клапаны", kChildVisible | kCentre | kSunken, 396, 8, 153, 17},
    /* 13 */ {kSt, "Строка сообщений", kChildVisible | kCentre | kSunken, 396, 80, 153, 17},
    /* 14 */ {kSt, "P1 =  ", kChildVisible | kCentre, 16, 64, 33, 16},
    /* 15 */ {kSt, "P2 =  ", kChildVisible | kCentre, 16, 88, 33, 16},
    /* 16 */ {kSt, "Tг =  ", kChildVisible | kCentre, 16, 112, 33, 16},
    /* 17 */ {kSt, "Qи =  ", kChildVisible | kCentre, 16, 136, 33, 16},
    /* 18 */ {kSt, "( кгс/см2 )", kChildVisible | kCentre, 112, 64, 64, 16},
    /* 19 */ {kSt, "( кгс/см2 )", kChildVisible | kCentre, 112, 88, 64, 16},
    /* 20 */ {kSt, "( °C )", kChildVisible | kCentre, 112, 112, 33, 16},
    /* 21 */ {kSt, "( кнм3/ч )", kChildVisible | kCentre, 112, 136, 64, 16},
    /* 22 */ {kSt, "##.##", kChildVisible | kCentre, 49, 64, 63, 16},
    /* 23 */ {kSt, "##.##", kChildVisible | kCentre, 49, 88, 63, 16},
    /* 24 */ {kSt, "+ ##.#", kChildVisible | kCentre, 49, 112, 63, 16},
    /* 25 */ {kSt, "####.#", kChildVisible | kCentre, 49, 136, 63, 16},
    /* 26 */ {kSt, "P2В = ", kChildVisible | kCentre, 240, 32, 48, 16},
    /* 27 */ {kSt, "P2Н = ", kChildVisible | kCentre, 240, 56, 48, 16},
    /* 28 */ {kSt, "P2В = ", kChildVisible | kCentre, 240, 184, 48, 16},
    /* 29 */ {kSt, "P2Н = ", kChildVisible | kCentre, 240, 208, 48, 16},
    /* 30 */ {kSt, "Qу  = ", kChildVisible | kCentre, 240, 232, 48, 16},
    /* 31 */ {kSt, "P2В = ", kChildVisible | kCentre, 60, 192, 48, 16},
    /* 32 */ {kSt, "P2Н1 = ", kChildVisible | kCentre, 60, 216, 48, 16},
    /* 33 */ {kSt, "P2Н2 = ", kChildVisible | kCentre, 60, 240, 48, 16},
    /* 34 */ {kSt, "Qу  = ", kChildVisible | kCentre, 60, 264, 48, 16},
    /* 35 */ {kEd, "xx.xx", kChildVisible | kLeft | kAutoHScroll, 288, 32, 38, 16},
    /* 36 */ {kEd, "xx.xx", kChildVisible | kLeft | kAutoHScroll, 288, 56, 38, 16},
    /* 37 */ {kEd, "xx.xx", kChildVisible | kLeft | kAutoHScroll, 288, 184, 38, 16},
    /* 38 */ {kEd, "xx.xx", kChildVisible | kLeft | kAutoHScroll, 288, 208, 38, 16},
    /* 39 */ {kEd, "xxxx.x", kChildVisible | kLeft | kAutoHScroll, 288, 232, 46, 16},
    /* 40 */ {kEd, "xx.xx", kChildVisible | kLeft | kAutoHScroll, 108, 192, 38, 16},
    /* 41 */ {kEd, "xx.xx", kChildVisible | kLeft | kAutoHScroll, 108, 216, 38, 16},
    /* 42 */ {kEd, "xx.xx", kChildVisible | kLeft | kAutoHScroll, 108, 240, 38, 16},
    /* 43 */ {kEd, "xxxx.x", kChildVisible | kLeft | kAutoHScroll, 108, 264, 46, 16},
    /* 44 */ {kBu, "Изменить", kChildVisible | kPush, 232, 80, 89, 25},
    /* 45 */ {kBu, "Ввести", kChildVisible | kPush, 232, 112, 89, 25},
    /* 46 */ {kBu, "Изменить", kChildVisible | kPush, 232, 256, 89, 25},
    /* 47 */ {kBu, "Ввести", kChildVisible | kPush, 232, 288, 89, 25},
    /* 48 */ {kBu, "Изменить", kChildVisible | kPush, 52, 288, 89, 25},
    /* 49 */ {kBu, "Ввести", kChildVisible | kPush, 52, 320, 89, 25},
    /* 50 */ {kSt, "1", kChildVisible | kCentre | kNotify, 380, 32, 17, 17},
    /* 51 */ {kSt, "2", kChildVisible | kCentre | kNotify, 404, 32, 17, 17},
    /* 52 */ {kSt, "3", kChildVisible | kCentre | kNotify, 428, 32, 17, 17},
    /* 53 */ {kSt, "4", kChildVisible | kCentre | kNotify, 452, 32, 17, 17},
    /* 54 */ {kSt, "5", kChildVisible | kCentre | kNotify, 476, 32, 17, 17},
    /* 55 */ {kSt, "6", kChildVisible | kCentre | kNotify, 500, 32, 17, 17},
    /* 56 */ {kSt, "7", kChildVisible | kCentre | kNotify, 524, 32, 17, 17},
    /* 57 */ {kSt, "8", kChildVisible | kCentre | kNotify, 548, 32, 17, 17},
    /* 58 */ {kBu, "Svrl + 1", kChildVisible | kPush, 416, 280, 72, 25},
    /* 59 */ {kBu, "Svrl - 1", kChildVisible | kPush, 416, 312, 72, 25},
    /* 60 */ {kBu, "QM", kChildVisible | kPush, 360, 216, 26, 22},
    /* 61 */ {kBu, "QA", kChildVisible | kPush, 360, 248, 26, 22},
    /* 62 */ {kBu, "PA", kChildVisible | kPush, 360, 280, 26, 22},
    /* 63 */ {kBu, "ШУ", kChildVisible | kPush, 360, 312, 26, 22},
    /* 64 */ {kBu, "РУ", kChildVisible | kPush, 360, 344, 26, 22},
    /* 65 */
    {kSt, "---------------------------", kChildVisible | kCentre | kSunken, 392, 112, 161, 25},
    /* 66 */ {kSt, "", kChildVisible | kCentre, 392, 168, 17, 17},
    /* 67 */ {kSt, "", kChildVisible | kCentre, 392, 192, 17, 17},
    /* 68 */ {kSt, "Отказ регулятора", kChildVisible | kCentre, 416, 168, 122, 16},
    /* 69 */ {kSt, "Сетевое питание", kChildVisible | kCentre, 416, 192, 117, 16},
    /* 70 */ {kSt, "Svrl расчетное    =", kChildVisible | kCentre, 409, 224, 135, 16},
    /* 71 */ {kSt, "Svrl фактическое=", kChildVisible | kCentre, 409, 248, 135, 16},
    /* 72 */ {kSt, "xxx", kChildVisible | kCentre, 544, 224, 26, 16},
    /* 73 */ {kSt, "xxx", kChildVisible | kCentre, 544, 248, 26, 16},
    /* 74 */ {kBu, "Параметры регулятора", kChildVisible | kPush, 193, 422, 177, 25},
    /* 75 */ {kBu, "Внешнее управление", kChildVisible | kPush, 193, 390, 177, 25},
    /* 76 */ {kBu, "Выбор устройства", kChildVisible | kPush, 8, 390, 177, 25},
    /* 77 */ {kBu, "Установить соединение", kChildVisible | kPush, 8, 422, 177, 25},
    /* 78 */ {kSt, "", kChildVisible | kLeft | kFrame, 15, 163, 553, 314},
    /* 79 */ {kSt, "", kChildVisible | kEtchedFrame, 32, 185, 401, 97},
    /* 80 */ {kSt, "", kChildVisible | kEtchedFrame, 32, 301, 519, 132},
    /* 81 */ {kSt, "", kChildVisible | kEtchedFrame, 32, 437, 519, 33},
    /* 82 */
    {kSt, "Задание временных интервалов  (сек)", kChildVisible | kCentre | kSunken, 79, 177, 305,
     17},
    /* 83 */ {kSt, "Задание параметров", kChildVisible | kCentre | kSunken, 139, 293, 305, 17},
    /* 84 */ {kSt, "Период для режима регулирования P =", kChildVisible | kRight, 47, 206, 297, 16},
    /* 85 */ {kSt, "Период для режима регулирования Q =", kChildVisible | kRight, 47, 226, 297, 16},
    /* 86 */ {kSt, "Время задержки отработки отказа =", kChildVisible | kRight, 47, 246, 297, 16},
    /* 87 */ {kSt, "DeltaP (кгс/см2) =", kChildVisible | kCentre, 40, 357, 120, 16},
    /* 88 */ {kSt, "P2Max (кгс/см2) =", kChildVisible | kCentre, 40, 317, 120, 16},
    /* 89 */ {kSt, "P2Min (кгс/см2) =", kChildVisible | kCentre, 40, 337, 120, 16},
    /* 90 */
    {kSt, "Площадь сечения 1-го клапана (мм2) =", kChildVisible | kCentre, 208, 317, 260, 16},
    /* 91 */ {kSt, "DeltaG =", kChildVisible | kCentre, 208, 337, 60, 16},
    /* 92 */ {kSt, "% от сечения 1-го клапана", kChildVisible | kCentre, 304, 337, 180, 16},
    /* 93 */
    {kSt, "D включения форс. режима (кгс/см2) =", kChildVisible | kCentre, 208, 357, 260, 16},
    /* 94 */ {kSt, "Диапазон датчика P1 (кгс/см2) =", kChildVisible | kCentre, 40, 377, 225, 16},
    /* 95 */ {kSt, "Диапазон датчика P2 (кгс/см2) =", kChildVisible | kCentre, 40, 397, 225, 16},
    /* 96 */ {kSt, "Весовой коэфф. 7-го клапана =", kChildVisible | kCentre, 293, 377, 215, 16},
    /* 97 */ {kSt, "Весовой коэфф. 8-го клапана =", kChildVisible | kCentre, 293, 397, 215, 16},
    /* 98 */ {kSt, "Заряд аккумулятора :", kChildVisible | kCentre, 95, 445, 147, 16},
    /* 99 */ {kSt, "Вольт", kChildVisible | kCentre, 327, 445, 39, 16},
    /* 100 */ {kEd, "xxxxx", kChildVisible | kLeft | kAutoHScroll, 349, 206, 44, 16},
    /* 101 */ {kEd, "xxxxx", kChildVisible | kLeft | kAutoHScroll, 349, 226, 44, 16},
    /* 102 */ {kEd, "xxxxx", kChildVisible | kLeft | kAutoHScroll, 349, 246, 44, 16},
    /* 103 */ {kEd, "xx.xx", kChildVisible | kLeft | kAutoHScroll, 165, 357, 38, 16},
    /* 104 */ {kEd, "xx.xx", kChildVisible | kLeft | kAutoHScroll, 165, 317, 38, 16},
    /* 105 */ {kEd, "xx.xx", kChildVisible | kLeft | kAutoHScroll, 165, 337, 38, 16},
    /* 106 */ {kEd, "xxxxx.xx", kChildVisible | kLeft | kAutoHScroll, 473, 317, 62, 16},
    /* 107 */ {kEd, "xxx", kChildVisible | kLeft | kAutoHScroll, 273, 337, 26, 16},
    /* 108 */ {kEd, "x.xx", kChildVisible | kLeft | kAutoHScroll, 473, 357, 30, 16},
    /* 109 */ {kEd, "xx", kChildVisible | kLeft | kAutoHScroll, 270, 377, 18, 16},
    /* 110 */ {kEd, "xx", kChildVisible | kLeft | kAutoHScroll, 270, 397, 18, 16},
    /* 111 */ {kEd, "xxx", kChildVisible | kLeft | kAutoHScroll, 513, 377, 26, 16},
    /* 112 */ {kEd, "xxx", kChildVisible | kLeft | kAutoHScroll, 513, 397, 26, 16},
    /* 113 */ {kSt, "##.##", kChildVisible | kCentre, 263, 445, 63, 16},
    /* 114 */ {kBu, "Фильтр", kChildVisible | kPush, 455, 188, 89, 25},
    /* 115 */ {kBu, "Установить", kChildVisible | kPush, 455, 220, 89, 25},
    /* 116 */ {kBu, "Выйти", kChildVisible | kPush, 455, 252, 89, 25},
    /* 117 */ {kSt, "", kChildVisible | kLeft | kFrame, 190, 8, 378, 153},
    /* 118 */ {kBu, "", kChildVisible | kPush, 460, 14, 97, 25},
    /* 119 */ {kBu, "", kChildVisible | kPush, 460, 43, 97, 25},
    /* 120 */ {kBu, "", kChildVisible | kPush, 460, 72, 97, 25},
    /* 121 */ {kBu, "", kChildVisible | kPush, 460, 101, 97, 25},
    /* 122 */ {kBu, "", kChildVisible | kPush, 460, 130, 97, 25},
    /* 123 */ {kSt, "", kChildVisible | kEtchedFrame, 197, 16, 258, 90},
    /* 124 */ {kSt, "Номер :", kChildVisible | kLeft, 205, 29, 55, 16},
    /* 125 */ {kSt, "Модем:", kChildVisible | kLeft, 205, 64, 50, 16},
    // Scrolls, so that all 16 characters of a number fit a field 116 wide.
    /* 126 */ {kEd, "", kChildVisible | kLeft | kFrame | kAutoHScroll, 262, 25, 116, 25},
    /* 127 */ {kCo, "", kChildVisible | kDropDownList | kVScroll, 262, 60, 186, 100},
    /* 128 */ {kBu, "Ok", kChildVisible | kPush, 216, 120, 97, 25},
    /* 129 */ {kBu, "Отмена", kChildVisible | kPush, 336, 120, 97, 25},
    /* 130 */ {kSt, "", kChildVisible | kLeft | kFrame, 8, 344, 177, 39},
    /* 131 */ {kSt, "", kChildVisible | kEtchedFrame, 15, 351, 163, 25},
    /* 132 */ {kSt, "Адрес:", kChildVisible | kLeft, 30, 355, 50, 16},
    // Scrolls, so that two wide digits such as DD fit a field 20 wide.
    /* 133 */ {kEd, "", kChildVisible | kLeft | kUpperCase | kAutoHScroll, 90, 355, 20, 16},
    /* 134 */ {kSt, "Коэфф. F =", kChildVisible | kLeft, 42, 413, 105, 16},
    /* 135 */ {kEd, "xxxxxx", kChildVisible | kLeft | kAutoHScroll, 120, 413, 53, 16},
    /* 136 */ {kSt, "Filter seq. =", kChildVisible | kLeft, 175, 413, 105, 16},
    /* 137 */ {kEd, "xx", kChildVisible | kLeft | kAutoHScroll, 253, 413, 18, 16},
    /* 138 */ {kSt, "Filter time =", kChildVisible | kLeft, 273, 413, 105, 16},
    /* 139 */ {kEd, "x", kChildVisible | kLeft | kAutoHScroll, 351, 413, 9, 16},
    /* 140 */ {kSt, "Ptime div. =", kChildVisible | kLeft, 369, 413, 120, 16},
    /* 141 */ {kEd, "xx", kChildVisible | kLeft | kAutoHScroll, 449, 413, 18, 16},
};

}  // namespace

// Maps the enumerator to the name under which Win32 predefines the window class, in the form that
// window creation takes. The results are string literals: they stay valid for the whole run and
// must not be freed or written to.
const char* ControlClassName(ControlClass controlClass) {
  // The switch has no default label, so a compiler that warns about unhandled enumerators can
  // point here when ControlClass gains a value. Adding a default would silence that warning.
  switch (controlClass) {
    case ControlClass::Static:
      return "STATIC";
    case ControlClass::Edit:
      return "EDIT";
    case ControlClass::Button:
      return "BUTTON";
    case ControlClass::ComboBox:
      return "COMBOBOX";
  }
  // Reached only by a value outside the four enumerators, for instance one cast from a number. It
  // gives such a value a usable class name and the function a result on every path.
  return "STATIC";
}

// The range test that the other functions here rely on. With kControlCount at 142 it accepts 0 to
// 141; it refuses 142 and every negative number, including the -1 that LabelOfField gives for a
// control without a label.
bool IsValidControl(int control) {
  return control >= 0 && control < kControlCount;
}

// Gives a reference into the constant table, not a copy, so it may be kept for as long as the
// program runs. The caller has to make sure of the index first: ScaledControlBox, for one, passes
// its argument on unchecked. Where an index may be out of range, ask IsValidControl before
// calling.
const ControlRow& ControlTableRow(int control) {
  // Stops a debug build at the wrong call. Under NDEBUG the assert compiles to nothing, and the
  // range test in the return statement is what still applies.
  assert(IsValidControl(control));
  // The index is tested again so that a build without asserts does not read outside the array.
  // There, 142 or -1 gives row 0, a static control of 177 by 25 at (8, 8). That row looks like any
  // other, so getting a row back does not prove that the index was valid.
  return kControlRows[IsValidControl(control) ? control : 0];
}

// Accepts any number, valid index or not. The answer follows the class in the table, so a new Edit
// row counts at once; kEntryFieldRows needs a row for it as well, since otherwise TextLimitOf
// gives 0 for a control that this function calls an entry field.
bool IsEntryField(int control) {
  // The range test has to stand first: && stops there for an index such as -1, which gives false.
  // In the other order the same call would run into the assert of ControlTableRow.
  return IsValidControl(control) && ControlTableRow(control).controlClass == ControlClass::Edit;
}

// Works by exclusion: of the 28 Edit rows, the two that hold a number to dial and an address are
// taken out, which leaves 26. A new Edit row therefore counts as numeric until it is excluded
// here, and the initial text of a numeric field serves as the pattern for its mask, so that text
// must then be a pattern such as "xx.xx".
bool IsNumericEntryField(int control) {
  // Three cases show the steps: 127 is a combo box and fails the first test, 126 is an Edit row
  // but is the number field, and 35 passes all three. An index outside the table fails the first
  // test too.
  return IsEntryField(control) && control != ctl::kNumberField && control != ctl::kAddressField;
}
