// The meanings of the controller's failure codes, from an optional text file
// "failure-codes.txt" (UTF-8, one "5 = Отказ датчика P2" a line). The codes'
// meaning is the controller's; without the file a code shows as "код 5".
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "journal/failure_meanings.h"

class FailureCodes final : public FailureMeanings {
 public:
  static constexpr std::size_t kMeaningCapacity = 120;  // bytes of UTF-8 kept

  // Parses the file's text. Blank lines and lines starting with '#' are
  // comments. A line that is not "CODE = MEANING" with CODE 1..255 and a
  // meaning, or that names a code a line before it named, is skipped and
  // its number kept for Skipped().
  void Parse(const std::string& utf8);
  // Reads and parses the file; false when there is none (or it cannot be read).
  bool Load(const std::string& path);

  // The meaning of `code` in the program's character set; empty when none.
  const std::string& Meaning(std::uint8_t code) const override { return meanings_[code]; }
  // The numbers of the lines skipped, from 1.
  const std::vector<int>& Skipped() const { return skipped_; }
  // The status-bar text that names the skipped lines, once; empty when none.
  std::string SkippedText() const;

 private:
  std::array<std::string, 256> meanings_;
  std::vector<int> skipped_;
};

// The meaning of `code`, or "код 5" without one.
std::string FailureMeaningText(const FailureCodes& codes, std::uint8_t code);
