/*
 * Maps an outcome to fixed text for display; a value outside the enumerators leaves the switch and
 * gives "?", never null.
 */
#include "records/file_outcome.h"

const char* FileOutcomeName(FileOutcome outcome) {
  switch (outcome) {
    case FileOutcome::Ok:
      return "ok";
    case FileOutcome::OpenFailed:
      return "open failed";
    case FileOutcome::WriteFailed:
      return "write failed";
    case FileOutcome::RotateFailed:
      return "rotate failed";
    case FileOutcome::PathTooLong:
      return "path too long";
  }
  return "?";
}
