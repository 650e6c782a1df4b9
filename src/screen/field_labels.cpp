/*
 * Links each numeric entry field to the static control that labels it and builds a readable name
 * from that label's text. LabelOfField and FieldName both search the same table through RowOf, and
 * the wording itself comes from the control table, so a label changed there changes the name too.
 */
#include "screen/field_labels.h"

#include <cstdio>
#include <cstring>

#include "screen/control_indices.h"
#include "screen/control_table.h"

namespace {

struct FieldLabel {
  int field;
  // An index into the control table, written as a plain number: renumbering the rows there means
  // updating it here.
  int label;
  const char* group;  // the setpoint group's name, or null
};

// The setpoint fields have their labels nine controls before them; the
// parameter and filter fields sit beside labels of their own.
constexpr FieldLabel kLabels[] = {
    {ctl::kPaUpperField, 26, "PA"},   {ctl::kPaLowerField, 27, "PA"},
    {ctl::kQaUpperField, 28, "QA"},   {ctl::kQaLowerField, 29, "QA"},
    {ctl::kQaFlowField, 30, "QA"},    {ctl::kQmUpperField, 31, "QM"},
    {ctl::kQmLower1Field, 32, "QM"},  {ctl::kQmLower2Field, 33, "QM"},
    {ctl::kQmFlowField, 34, "QM"},    {ctl::kPressurePeriodField, 84, nullptr},
    {ctl::kFlowPeriodField, 85, nullptr},  {ctl::kFailureDelayField, 86, nullptr},
    {ctl::kDeltaPField, 87, nullptr},      {ctl::kP2MaxField, 88, nullptr},
    {ctl::kP2MinField, 89, nullptr},       {ctl::kValveAreaField, 90, nullptr},
    {ctl::kDeltaGField, 91, nullptr},      {ctl::kForcedModeField, 93, nullptr},
    {ctl::kP1RangeField, 94, nullptr},     {ctl::kP2RangeField, 95, nullptr},
    {ctl::kValve7WeightField, 96, nullptr},  {ctl::kValve8WeightField, 97, nullptr},
    {ctl::kFilterFactorField, 134, nullptr}, {ctl::kFilterSequenceField, 136, nullptr},
    {ctl::kFilterTimeField, 138, nullptr},   {ctl::kPtimeDivisorField, 140, nullptr},
};

const FieldLabel* RowOf(int field) {
  for (const FieldLabel& row : kLabels) {
    if (row.field == field) return &row;
  }
  return nullptr;
}

}  // namespace

int LabelOfField(int field) {
  const FieldLabel* row = RowOf(field);
  // The -1 is not a valid index, so test for it before calling ControlTableRow.
  return row != nullptr ? row->label : -1;
}

void FieldName(int field, char* out, std::size_t capacity) {
  if (capacity == 0) return;
  out[0] = '\0';
  const FieldLabel* row = RowOf(field);
  if (row == nullptr) return;
  const char* label = ControlTableRow(row->label).text;
  // Counted in bytes: "P2В = " has 7, as the Cyrillic letter takes two in UTF-8. Trimming the last
  // three leaves 4.
  std::size_t length = std::strlen(label);
  while (length > 0 && (label[length - 1] == ' ' || label[length - 1] == '=')) --length;
  if (row->group != nullptr) {
    // The precision ends the copy before the trimmed tail, giving "PA P2В" for label 26.
    std::snprintf(out, capacity, "%s %.*s", row->group, static_cast<int>(length), label);
  } else {
    std::snprintf(out, capacity, "%.*s", static_cast<int>(length), label);
  }
}
