#include "screen/field_labels.h"

#include <cstdio>
#include <cstring>

#include "screen/control_indices.h"
#include "screen/control_table.h"

namespace {

struct FieldLabel {
  int field;
  int label;
  const char* group;  // the setpoint group's name, or null
  const char* unit;   // shown beside the field rather than in its label, or null
};

// The setpoint fields have their labels nine controls before them; the
// parameter and filter fields sit beside labels of their own.
constexpr FieldLabel kLabels[] = {
    {ctl::kPaUpperField, 26, "PA", nullptr},
    {ctl::kPaLowerField, 27, "PA", nullptr},
    {ctl::kQaUpperField, 28, "QA", nullptr},
    {ctl::kQaLowerField, 29, "QA", nullptr},
    {ctl::kQaFlowField, 30, "QA", nullptr},
    {ctl::kQmUpperField, 31, "QM", nullptr},
    {ctl::kQmLower1Field, 32, "QM", nullptr},
    {ctl::kQmLower2Field, 33, "QM", nullptr},
    {ctl::kQmFlowField, 34, "QM", nullptr},
    // The three intervals take their unit from their group's title, "(сек)".
    {ctl::kPressurePeriodField, 84, nullptr, "сек"},
    {ctl::kFlowPeriodField, 85, nullptr, "сек"},
    {ctl::kFailureDelayField, 86, nullptr, "сек"},
    {ctl::kDeltaPField, 87, nullptr, nullptr},
    {ctl::kP2MaxField, 88, nullptr, nullptr},
    {ctl::kP2MinField, 89, nullptr, nullptr},
    {ctl::kValveAreaField, 90, nullptr, nullptr},
    // DeltaG reads "% от сечения 1-го клапана" on its right.
    {ctl::kDeltaGField, 91, nullptr, "%"},
    {ctl::kForcedModeField, 93, nullptr, nullptr},
    {ctl::kP1RangeField, 94, nullptr, nullptr},
    {ctl::kP2RangeField, 95, nullptr, nullptr},
    {ctl::kValve7WeightField, 96, nullptr, nullptr},
    {ctl::kValve8WeightField, 97, nullptr, nullptr},
    {ctl::kFilterFactorField, 134, nullptr, nullptr},
    {ctl::kFilterSequenceField, 136, nullptr, nullptr},
    {ctl::kFilterTimeField, 138, nullptr, nullptr},
    {ctl::kPtimeDivisorField, 140, nullptr, nullptr},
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

const char* FieldUnit(int field) {
  const FieldLabel* row = RowOf(field);
  return row != nullptr && row->unit != nullptr ? row->unit : "";
}
