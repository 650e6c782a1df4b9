// The link layer names the entry fields that the write requests carry on its
// own; the window's names for the same controls must be the same indices.
#include "link/request_fields.h"

#include <gtest/gtest.h>

#include "screen/control_indices.h"
#include "screen/control_table.h"

namespace {

namespace f = request_field;

// These comparisons run at compile time, so a control moved in one set of names but not in the
// other stops the build instead of sending the value of a wrong field. The text after the
// condition names the group in the compiler's message.
static_assert(f::kPaUpper == ctl::kPaUpperField && f::kPaLower == ctl::kPaLowerField, "PA");
static_assert(f::kQaUpper == ctl::kQaUpperField && f::kQaLower == ctl::kQaLowerField &&
                  f::kQaFlow == ctl::kQaFlowField,
              "QA");
static_assert(f::kQmUpper == ctl::kQmUpperField && f::kQmLower1 == ctl::kQmLower1Field &&
                  f::kQmLower2 == ctl::kQmLower2Field && f::kQmFlow == ctl::kQmFlowField,
              "QM");
// The thirteen fields of the parameters group. A field added to both headers is not compared until
// it is also added to its group here.
static_assert(f::kPressurePeriod == ctl::kPressurePeriodField &&
                  f::kFlowPeriod == ctl::kFlowPeriodField &&
                  f::kFailureDelay == ctl::kFailureDelayField && f::kDeltaP == ctl::kDeltaPField &&
                  f::kP2Max == ctl::kP2MaxField && f::kP2Min == ctl::kP2MinField &&
                  f::kValveArea == ctl::kValveAreaField && f::kDeltaG == ctl::kDeltaGField &&
                  f::kForcedMode == ctl::kForcedModeField && f::kP1Range == ctl::kP1RangeField &&
                  f::kP2Range == ctl::kP2RangeField &&
                  f::kValve7Weight == ctl::kValve7WeightField &&
                  f::kValve8Weight == ctl::kValve8WeightField,
              "parameters");
// The four filter settings are a group of their own, as they travel in a separate write request
// from the parameters.
static_assert(f::kFilterFactor == ctl::kFilterFactorField &&
                  f::kFilterSequence == ctl::kFilterSequenceField &&
                  f::kFilterTime == ctl::kFilterTimeField &&
                  f::kPtimeDivisor == ctl::kPtimeDivisorField,
              "filter settings");

// Equal indices alone do not show that an index belongs to a field that holds a number, so this
// asks the control table's own predicate about them at run time.
TEST(RequestFields, EveryCarriedFieldIsANumericEntryField) {
  // Kept by hand: 9 setpoint fields, 13 parameters and 4 filter settings, 26 in all. A field left
  // out of this list goes unnoticed, so extend it together with the assertions above.
  const int carried[] = {f::kPaUpper,       f::kPaLower,      f::kQaUpper,      f::kQaLower,
                         f::kQaFlow,        f::kQmUpper,      f::kQmLower1,     f::kQmLower2,
                         f::kQmFlow,        f::kPressurePeriod, f::kFlowPeriod, f::kFailureDelay,
                         f::kDeltaP,        f::kP2Max,        f::kP2Min,        f::kValveArea,
                         f::kDeltaG,        f::kForcedMode,   f::kP1Range,      f::kP2Range,
                         f::kValve7Weight,  f::kValve8Weight, f::kFilterFactor, f::kFilterSequence,
                         f::kFilterTime,    f::kPtimeDivisor};
  for (int field : carried) EXPECT_TRUE(IsNumericEntryField(field)) << field;
}

}  // namespace
