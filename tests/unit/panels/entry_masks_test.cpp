#include "panels/entry_masks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "fakes/fake_controls.h"
#include "fakes/std_seams.h"
#include "panels/entry_fields.h"
#include "screen/control_indices.h"
#include "screen/control_table.h"
#include "screen/entry_field_table.h"

namespace {

// The fields' texts go through the real check, reported by the controls model
// as the platform reports them.
struct MaskRig {
  MaskRig() {
    controls.SetFieldUpdateHandler([this](int field) { CheckFieldText(context, field); });
    connect.Set();
  }
  FakeControls controls;
  AtomicSignal connect;
  AddressText address;
  StoredTexts stored;
  EntryFieldContext context{controls, connect, address, stored};
};

enum class Input { Type, Paste, Set };

struct MaskCase {
  int field;
  const char* stored;  // the StoredText before, also shown in the field
  Input input;         // typed over the emptied field, pasted over it, or set by the program
  const char* text;
  const char* shown;  // the field's text after
  const char* storedAfter;
};

// More characters than any StoredText holds.
const std::string kTooLong(kStoredTextCapacity, '1');

const MaskCase kMaskCases[] = {
    // "xx.xx": the point comes by itself after two digits.
    {35, "01.50", Input::Type, "12", "12", "01.50"},
    {35, "01.50", Input::Type, "12a", "01.50", "01.50"},
    {35, "01.50", Input::Type, "1.", "01.50", "01.50"},
    {35, "01.50", Input::Type, "-1", "01.50", "01.50"},
    {35, "01.50", Input::Type, "1 ", "01.50", "01.50"},
    {35, "", Input::Type, "12a", "", ""},
    {35, "", Input::Type, "123", "12.3", "12.3"},
    {35, "", Input::Type, "1234", "12.34", "12.34"},
    {35, "", Input::Type, "12.3", "12.3", ""},
    {35, "", Input::Type, "12.34", "12.34", "12.34"},
    {36, "05.00", Input::Type, "12.3a", "05.00", "05.00"},
    {35, "01.50", Input::Paste, "12.34", "12.34", "12.34"},
    {35, "01.50", Input::Paste, "123456789", "12.3", "12.3"},  // cut at 5, then the point
    {35, "01.50", Input::Paste, "12\n34", "01.50", "01.50"},
    {35, "01.50", Input::Paste, "1\x01\x02", "01.50", "01.50"},
    {35, "01.50", Input::Paste, "\xff\xfe", "01.50", "01.50"},
    {36, "01.50", Input::Paste, "ab", "01.50", "01.50"},
    {36, "01.50", Input::Paste, "1.234", "01.50", "01.50"},
    {104, "08.00", Input::Paste, "12345", "12.3", "12.3"},
    {108, "", Input::Type, "12", "1.2", "1.2"},
    {108, "", Input::Type, "1.2", "1.2", ""},
    {108, "", Input::Type, "1.23", "1.23", "1.23"},
    {106, "", Input::Type, "123456", "12345.6", "12345.6"},
    {106, "", Input::Type, "12345.67", "12345.67", "12345.67"},
    // A text the program sets passes the same mask (read-backs are shown
    // whole by ShowReadBack instead).
    {35, "01.50", Input::Set, "123.45", "12.3", "12.3"},
    {108, "0.50", Input::Set, "10.00", "1.0", "1.0"},

    // "xxxx.x": the operator types the point.
    {39, "0250.0", Input::Type, "1234.5", "1234.5", "1234.5"},
    {39, "0250.0", Input::Type, "1234", "1234", "0250.0"},
    {39, "0250.0", Input::Type, "12345", "0250.0", "0250.0"},
    {39, "0250.0", Input::Type, "12.", "0250.0", "0250.0"},
    {39, "", Input::Type, "12345", "", ""},
    {39, "0250.0", Input::Paste, "123456", "0250.0", "0250.0"},  // no point: refused
    {43, "0200.0", Input::Paste, "123456", "0200.0", "0200.0"},
    {43, "0200.0", Input::Paste, "1234.5", "1234.5", "1234.5"},
    {43, "0200.0", Input::Paste, "12.345", "0200.0", "0200.0"},
    {43, "0200.0", Input::Paste, "1234.56789", "1234.5", "1234.5"},  // cut at 6
    {39, "0250.0", Input::Set, "12345.6", "0250.0", "0250.0"},

    // Digits; the 16-bit fields 100..102 refuse what exceeds 65535.
    {100, "00005", Input::Type, "65535", "65535", "65535"},
    {100, "00005", Input::Type, "6553", "6553", "00005"},
    {100, "00005", Input::Type, "656", "00005", "00005"},
    {100, "00005", Input::Type, "66", "00005", "00005"},
    {100, "00005", Input::Type, "7", "00005", "00005"},
    {100, "", Input::Type, "00009", "00009", "00009"},
    {100, "00005", Input::Type, "65536", "00005", "00005"},
    {101, "00010", Input::Paste, "65599", "00010", "00010"},
    {102, "00030", Input::Paste, "99999", "00030", "00030"},
    {102, "00030", Input::Paste, "65535", "65535", "65535"},
    {102, "00030", Input::Paste, "0123456", "01234", "01234"},  // cut at 5
    {100, "00005", Input::Set, "000001", "000001", "000001"},
    {100, "00005", Input::Set, "100000", "00005", "00005"},
    {139, "", Input::Type, "5", "5", "5"},
    {109, "", Input::Type, "1a", "", ""},
    {109, "16", Input::Set, "65535", "65535", "65535"},  // a longer text is taken whole
    {135, "", Input::Type, "123456", "123456", "123456"},
    {107, "025", Input::Paste, "12345", "123", "123"},
    {141, "10", Input::Paste, "-1", "10", "10"},
    {137, "04", Input::Paste, "4 ", "04", "04"},
    {111, "064", Input::Paste, "1e3", "064", "064"},
    {109, "16", Input::Set, kTooLong.c_str(), "16", "16"},

    // The address field: hexadecimal, every valid keystroke takes effect.
    {ctl::kAddressField, "01", Input::Type, "1f", "1F", "1F"},
    {ctl::kAddressField, "01", Input::Paste, "AG", "01", "01"},
};

TEST(FieldMasks, TypedPastedAndSetTextsAsTheFieldShowsAndStoresThem) {
  for (const MaskCase& c : kMaskCases) {
    SCOPED_TRACE(std::to_string(c.field) + " '" + c.stored + "' <- '" + c.text + "'");
    MaskRig rig;
    if (c.field == ctl::kAddressField) {
      rig.address.Set(c.stored);
    } else {
      rig.stored.Set(c.field, c.stored);
    }
    rig.controls.SetText(c.field, c.stored);
    switch (c.input) {
      case Input::Type:
        rig.controls.Erase(c.field);
        rig.controls.Type(c.field, c.text);
        break;
      case Input::Paste:
        rig.controls.Paste(c.field, c.text);
        break;
      case Input::Set:
        rig.controls.SetText(c.field, c.text);
        break;
    }
    EXPECT_EQ(rig.controls.Text(c.field), c.shown);
    if (c.field == ctl::kAddressField) {
      char address[kAddressTextCapacity];
      rig.address.Copy(address);
      EXPECT_STREQ(address, c.storedAfter);
    } else {
      EXPECT_STREQ(rig.stored.Get(c.field), c.storedAfter);
    }
  }
}

// Whether `stored` is a text the operator's input may leave as the field's
// StoredText: only digits and the field's point where its pattern has it,
// a point-inserted text complete from the point and one digit on, a digits
// text within its largest value.
bool FitsMask(const EntryFieldRow& row, const std::string& stored) {
  if (stored.empty()) return true;
  const std::string pattern = ControlTableRow(row.control).text;
  const std::size_t point = pattern.find('.');
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const bool digit = stored[i] >= '0' && stored[i] <= '9';
    if (!(i == point ? stored[i] == '.' : digit)) return false;
  }
  switch (row.mask) {
    case FieldMask::PointInserted:
      return stored.size() >= point + 2;
    case FieldMask::PointTyped:
      return stored.size() >= pattern.size();
    case FieldMask::Digits:
      return stored.size() >= pattern.size() &&
             (row.largestValue == 0 || std::stoul(stored) <= row.largestValue);
    default:
      return false;
  }
}

// Any text, given to any numeric field, leaves a StoredText that fits the
// mask, and the outcome is final: checking it again changes nothing.
TEST(FieldMasks, AnyTextLeavesAStoredTextThatFitsAndAFinalOutcome) {
  const char alphabet[] = "0123456789.....-+ ae\x01\x7f\xff\n";
  std::mt19937 random(7);
  for (int i = 0; i < kEntryFieldCount; ++i) {
    const EntryFieldRow& row = EntryFieldRows()[i];
    if (row.mask == FieldMask::None || row.mask == FieldMask::Hexadecimal) continue;
    SCOPED_TRACE(row.control);
    std::string stored;
    for (int round = 0; round < 3000; ++round) {
      std::string text(random() % 12, ' ');
      for (char& c : text) c = alphabet[random() % (sizeof alphabet - 1)];
      const MaskOutcome outcome = ApplyFieldMask(row.control, stored.c_str(), text.c_str());
      ASSERT_TRUE(outcome.stored == stored || FitsMask(row, outcome.stored))
          << "'" << text << "' stored '" << outcome.stored << "'";
      const MaskOutcome again = ApplyFieldMask(row.control, outcome.stored, outcome.shown);
      ASSERT_STREQ(again.shown, outcome.shown) << text;
      ASSERT_STREQ(again.stored, outcome.stored) << text;
      stored = outcome.stored;
    }
  }
}

TEST(FieldMasks, NothingIsExaminedWithoutALinkAndOtherControlsKeepTheirTexts) {
  MaskRig rig;
  rig.stored.Set(35, "01.50");
  rig.connect.Reset();
  rig.controls.SetText(35, "abc");
  EXPECT_EQ(rig.controls.Text(35), "abc");
  EXPECT_STREQ(rig.stored.Get(35), "01.50");

  const MaskOutcome number = ApplyFieldMask(ctl::kNumberField, "", "12ab");
  EXPECT_STREQ(number.shown, "12ab");
  const MaskOutcome label = ApplyFieldMask(0, "x", "abc");
  EXPECT_STREQ(label.shown, "abc");
  EXPECT_STREQ(label.stored, "x");
  const MaskOutcome none = ApplyFieldMask(35, nullptr, nullptr);
  EXPECT_STREQ(none.shown, "");
  EXPECT_STREQ(none.stored, "");
}

}  // namespace
