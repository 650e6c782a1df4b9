// The child-control identifiers of the round window, shared with the
// end-to-end driver, which clicks its buttons and reads its state line.
#pragma once

namespace round_ids {
enum ControlId : int {
  kList = 100,
  kStart,
  kStop,
  kStay,
  kEveryHours,
  kRetryMinutes,
  kRetries,
  kApply,
  kSiteLine,
  kAdd,
  kChange,
  kRemove,
  kImport,
  kExport,
  kLabel,   // the fields' labels
  kStatus,  // the round's state line
};
}  // namespace round_ids
