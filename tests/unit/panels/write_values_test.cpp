// The values the writes carry: each field's value read once from its stored
// text, as the catalogue's rows expect them.
#include "panels/write_values.h"

#include <gtest/gtest.h>

#include "link/request_catalogue.h"
#include "panels/entry_fields.h"
#include "screen/control_table.h"

namespace {

TEST(WriteValues, EveryWriteCarriesNumericFieldsOfTheCataloguesTypes) {
  int carried = 0;
  for (int code = 1; code <= kRequestKindCount; ++code) {
    const auto kind = static_cast<RequestKind>(code);
    int fields[kMaxRequestValues];
    ValueType types[kMaxRequestValues];
    const int count = FieldsOfWrite(kind, fields, kMaxRequestValues);
    ASSERT_EQ(count, ValueTypesOfRequest(kind, types, kMaxRequestValues)) << code;
    for (int i = 0; i < count; ++i) {
      EXPECT_TRUE(IsNumericEntryField(fields[i])) << fields[i];
      EXPECT_EQ(ValueTypeOfField(fields[i]), types[i]) << fields[i];
    }
    carried += count;
  }
  EXPECT_EQ(carried, kNumericFieldCount);  // each numeric field in one write
}

TEST(WriteValues, AStoredTextHasItsValueAndANumberlessReadBackNone) {
  StoredTexts stored;
  EXPECT_EQ(stored.Value(35).type, ValueType::None);
  stored.Set(35, "05.25");
  EXPECT_EQ(stored.Value(35).type, ValueType::Float);
  EXPECT_EQ(stored.Value(35).real, 5.25f);
  stored.Set(100, "70000");  // the register's low 16 bits
  EXPECT_EQ(stored.Value(100).type, ValueType::Int16);
  EXPECT_EQ(stored.Value(100).word, 70000 - 65536);
  stored.SetNotANumber(35, "nan");
  EXPECT_EQ(stored.Value(35).type, ValueType::None);
  stored.Set(100, "");
  EXPECT_EQ(stored.Value(100).type, ValueType::None);
  EXPECT_EQ(stored.Value(126).type, ValueType::None);  // no numeric field
  EXPECT_EQ(FieldValueOfText(0, "12", 3).type, ValueType::None);
}

}  // namespace
