/*
 * Ties each multiple write to the entry fields it carries and turns a field's text into a typed
 * request value. Both lookups read one constant table, so the wire order and the value types
 * cannot drift apart. FieldValueOfText asks ValueTypeOfField for the type first and lets it choose
 * the conversion.
 */
#include "panels/write_values.h"

#include <cstdint>

#include "panels/field_text.h"
#include "screen/control_indices.h"

namespace {

struct WriteField {
  int control;
  ValueType type;
};

constexpr WriteField F(int control) {
  return {control, ValueType::Float};
}
constexpr WriteField I(int control) {
  return {control, ValueType::Int16};
}

struct WriteRow {
  RequestKind kind;
  int count;
  WriteField fields[kMaxRequestValues];
};

using K = RequestKind;
using namespace ctl;

// The count must match the entries written out: a larger one would hand out zero-filled entries, a
// smaller one would drop the last fields from the write. More than kMaxRequestValues entries do
// not compile.
constexpr WriteRow kWrites[] = {
    {K::WritePaRefs, 2, {F(kPaUpperField), F(kPaLowerField)}},
    {K::WriteQaRefs, 3, {F(kQaUpperField), F(kQaLowerField), F(kQaFlowField)}},
    {K::WriteQmRefs, 4, {F(kQmUpperField), F(kQmLower1Field), F(kQmLower2Field), F(kQmFlowField)}},
    {K::WriteParameters,
     13,
     {F(kP2MaxField), F(kP2MinField), F(kDeltaPField), F(kValveAreaField), F(kForcedModeField),
      I(kPressurePeriodField), I(kFlowPeriodField), I(kFailureDelayField), I(kDeltaGField),
      I(kP1RangeField), I(kP2RangeField), I(kValve7WeightField), I(kValve8WeightField)}},
    {K::WriteFilterSettings,
     4,
     {I(kFilterSequenceField), I(kFilterTimeField), I(kPtimeDivisorField), F(kFilterFactorField)}},
};

const WriteRow* RowOf(RequestKind kind) {
  for (const WriteRow& row : kWrites) {
    if (row.kind == kind) return &row;
  }
  return nullptr;
}

}  // namespace

int FieldsOfWrite(RequestKind kind, int* controls, int capacity) {
  const WriteRow* row = RowOf(kind);
  if (row == nullptr) return 0;
  int count = 0;
  for (int i = 0; i < row->count && count < capacity; ++i)
    controls[count++] = row->fields[i].control;
  return count;
}

ValueType ValueTypeOfField(int control) {
  for (const WriteRow& row : kWrites) {
    for (int i = 0; i < row.count; ++i) {
      if (row.fields[i].control == control) return row.fields[i].type;
    }
  }
  return ValueType::None;
}

RequestValue FieldValueOfText(int control, const char* text, std::size_t capacity) {
  RequestValue value;
  // Leaves before the type is looked up, so an empty field stays without a value instead of
  // becoming a zero.
  if (text == nullptr || capacity == 0 || text[0] == '\0') return value;
  value.type = ValueTypeOfField(control);
  if (value.type == ValueType::Float) value.real = FieldTextToFloat(text, capacity);
  // Only the low 16 bits of the text's integer go on the wire.
  if (value.type == ValueType::Int16) {
    // For example, 65537 becomes 1 and -1 becomes 65535.
    value.word = static_cast<std::uint16_t>(FieldTextToInt(text, capacity));
  }
  return value;
}
