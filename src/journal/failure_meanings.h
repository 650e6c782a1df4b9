// The meanings of the controller's failure codes, as the journal's failure
// events name them beside the code (the alarms' optional file gives them).
#pragma once
#include <cstdint>
#include <string>

class FailureMeanings {
 public:
  virtual ~FailureMeanings() = default;
  // The meaning of `code` in the program's character set; empty when none.
  virtual const std::string& Meaning(std::uint8_t code) const = 0;
};
