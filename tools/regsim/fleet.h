// The fleet that regsim's modem personality plays: a table of telephone
// numbers, each routed to a site with its controller's address, its plant
// (value settings made when its call connects) and how it behaves: it
// answers, is busy, does not answer (for every call or the first N), hangs
// up N seconds after the call connects, or answers the call with a silent
// controller. A dial to a number the table does not hold gets NO ANSWER.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frame_log.h"

namespace regsim {

// What the next dial gets.
enum class DialAnswer { Connect, Busy, NoCarrier, NoDialtone, NoAnswer };

enum class SiteBehaviour { Answers, Busy, NoAnswer, HangsUp, Silent };

struct FleetSite {
  std::string number;  // its digits only
  std::uint8_t address = 0;
  SiteBehaviour behaviour = SiteBehaviour::Answers;
  int firstCalls = 0;                 // Busy and NoAnswer: only the first N calls (0: every call)
  Micros hangUpAfter = 0;             // HangsUp: after the call connected
  std::vector<std::string> settings;  // "set NAME VALUE" lines
  int calls = 0;
};

// What a dial gets.
struct RoutedDial {
  DialAnswer answer = DialAnswer::NoAnswer;
  const FleetSite* site = nullptr;  // null: not a number of the fleet
};

class Fleet {
 public:
  // "NUMBER ADDRESS BEHAVIOUR [NAME=VALUE ...]": BEHAVIOUR is answers, busy,
  // busy:N, noanswer, noanswer:N, hangup:SECONDS, silent; ADDRESS two
  // hexadecimal digits. A number already held is replaced. False with the
  // reason in `error`.
  bool Add(const char* line, std::string* error);
  void Clear() { sites_.clear(); }
  bool Empty() const { return sites_.empty(); }
  // The routing of a dial string ("P555-12", "T5551"), counting the call.
  RoutedDial Route(const char* dialled);
  // One line per site: "5551 07 busy:1 failure=3".
  std::string Describe() const;

 private:
  std::vector<FleetSite> sites_;
};

// The digits of a dial string.
std::string DialledDigits(const char* dialled);

}  // namespace regsim
