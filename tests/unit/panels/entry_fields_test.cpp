/*
 * Exercises the check that runs whenever a field's text changes, and the stores behind it. A text
 * typed or set in the fake controls goes through the update handler to CheckFieldText, which
 * either takes it into the address or puts the last good address back in the field. That happens
 * only while the connect signal is set. RestoreFieldText works the other way, from the stored text
 * to the field.
 */
#include "panels/entry_fields.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes/fake_controls.h"
#include "fakes/std_seams.h"
#include "screen/control_indices.h"

namespace {

// The controls report text changes to the check, as the platform does.
struct EntryFieldRig {
  // The handler keeps a pointer to this rig, so a rig must not be copied or moved once built.
  EntryFieldRig() {
    controls.SetFieldUpdateHandler([this](int field) { CheckFieldText(context, field); });
    connect.Set();
  }
  std::string Address() const {
    char text[kAddressTextCapacity];
    address.Copy(text);
    return text;
  }

  FakeControls controls;
  AtomicSignal connect;
  AddressText address;
  StoredTexts stored;
  // Initialised from the four members above, so it stays last: members are constructed in the
  // order they are declared.
  EntryFieldContext context{controls, connect, address, stored};
};

TEST(AddressFieldMask, EveryValidKeystrokeTakesEffectAndAnInvalidOneBringsTheAddressBack) {
  EntryFieldRig rig;
  rig.address.Set("01");
  rig.controls.Erase(ctl::kAddressField);  // deleting leaves the address as it was
  EXPECT_EQ(rig.Address(), "01");
  rig.controls.Type(ctl::kAddressField, "1");
  EXPECT_EQ(rig.Address(), "1");
  rig.controls.Type(ctl::kAddressField, "f");  // the field makes capitals of letters
  EXPECT_EQ(rig.controls.Text(ctl::kAddressField), "1F");
  EXPECT_EQ(rig.Address(), "1F");

  rig.controls.Erase(ctl::kAddressField);
  // "A" is taken at its own keystroke, so when "AG" fails the field goes back to "A" and not to
  // the earlier "1F".
  rig.controls.Type(ctl::kAddressField, "AG");
  EXPECT_EQ(rig.controls.Text(ctl::kAddressField), "A");
  EXPECT_EQ(rig.Address(), "A");
}

TEST(AddressFieldMask, ProgramSetTextsPassTheSameCheck) {
  const struct {
    const char* set;
    const char* shown;
    const char* address;
  } cases[] = {
      {"7E", "7E", "7E"},
      {"ABC", "ABC", "ABC"},  // valid, whatever its length
      {"1234567", "1234567", "1234567"},
      {"12345678", "01", "01"},  // longer than AddressText holds
      {"1f", "01", "01"},        // lower case is typed only
      {"-1", "01", "01"},
      {" 1", "01", "01"},
      {"АБ", "01", "01"},  // Cyrillic letters
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    // A fresh rig for each case, so that a refused text finds "01" and not the address the case
    // before left.
    EntryFieldRig rig;
    rig.address.Set("01");
    rig.controls.SetText(ctl::kAddressField, c.set);
    EXPECT_EQ(rig.controls.Text(ctl::kAddressField), c.shown);
    EXPECT_EQ(rig.Address(), c.address);
  }
}

TEST(AddressFieldMask, NothingIsExaminedWithoutALinkOrOnAnEmptyText) {
  EntryFieldRig rig;
  rig.address.Set("01");
  rig.connect.Reset();
  // "ZZ" is not hexadecimal and would be replaced by "01" if a link were open.
  rig.controls.SetText(ctl::kAddressField, "ZZ");
  EXPECT_EQ(rig.controls.Text(ctl::kAddressField), "ZZ");
  EXPECT_EQ(rig.Address(), "01");

  // An invalid text with an empty address empties the field, and stops there.
  rig.connect.Set();
  rig.address.Set("");
  rig.controls.SetText(ctl::kAddressField, "ZZ");
  EXPECT_EQ(rig.controls.Text(ctl::kAddressField), "");
  EXPECT_EQ(rig.Address(), "");
}

TEST(RestoreFieldText, ANumericFieldShowsItsStoredTextAgainWhileALinkIsOpen) {
  EntryFieldRig rig;
  rig.stored.Set(35, "01.50");
  // "12" is only the beginning of a value for this field: it may be shown, but the StoredText
  // stays "01.50" for the restore to find.
  rig.controls.SetText(35, "12");
  RestoreFieldText(rig.context, 35);
  EXPECT_EQ(rig.controls.Text(35), "01.50");
  EXPECT_STREQ(rig.stored.Get(35), "01.50");

  rig.controls.SetText(36, "12");  // nothing stored yet: the field empties
  RestoreFieldText(rig.context, 36);
  EXPECT_EQ(rig.controls.Text(36), "");

  rig.address.Set("01");
  // The check has already made "7" the address. A restore from the stored texts would empty the
  // field, as it did field 36.
  rig.controls.SetText(ctl::kAddressField, "7");
  RestoreFieldText(rig.context, ctl::kAddressField);  // the address field is not restored
  EXPECT_EQ(rig.controls.Text(ctl::kAddressField), "7");

  rig.connect.Reset();
  rig.controls.SetText(35, "12");
  RestoreFieldText(rig.context, 35);
  EXPECT_EQ(rig.controls.Text(35), "12");
  // Numbers just outside the controls at both ends; the calls only have to return.
  RestoreFieldText(rig.context, -1);
  RestoreFieldText(rig.context, kControlCount);
}

TEST(StoredTexts, OneBoundedTextPerNumericField) {
  StoredTexts stored;
  int numeric = 0;
  for (int control = -1; control <= kControlCount; ++control) {
    // Still empty although all lower numbers have been set by now, so a slot shared with one of
    // them would show here.
    EXPECT_STREQ(stored.Get(control), "");
    const std::string text = "1" + std::to_string(control);
    stored.Set(control, text.c_str());
    // Only a numeric field keeps its text, so the count gives the number of fields with a slot of
    // their own.
    if (std::string(stored.Get(control)) == text) ++numeric;
  }
  EXPECT_EQ(numeric, kNumericFieldCount);
  EXPECT_STREQ(stored.Get(126), "");
  EXPECT_STREQ(stored.Get(133), "");
  EXPECT_STREQ(stored.Get(141), "1141");

  const std::string longText(200, '7');
  stored.Set(100, longText.c_str());
  // One character less than the capacity, which leaves room for the terminating null.
  EXPECT_EQ(std::string(stored.Get(100)), longText.substr(0, kStoredTextCapacity - 1));
  EXPECT_STREQ(stored.Get(101), "1101");  // its neighbour is untouched

  AddressText address;
  address.Set("1F");
  FieldTextSources sources(address, stored);
  // The address text is read as hexadecimal: "1F" gives 31.
  EXPECT_EQ(sources.ValuesOf(RequestKind::ReadRefs).address, 0x1F);
  EXPECT_STREQ(sources.StoredText(141), "1141");
}

}  // namespace
