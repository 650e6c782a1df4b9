// The fault matrix: every reply kind against every fault the line can do to
// it, over a real pty against regsim, through the real poll thread, handlers
// and presenters onto the fake controls:
//   - every single-bit flip of the reply;
//   - every cut length (0 to one byte short);
//   - the exception replies 1 to 4;
//   - noise before and after the reply;
//   - a late tail (the last 3 bytes, or the whole reply) at 0 to 3 times
//     the read's time-out;
//   - silence.
// A corrupted, cut, exception or noise-led reply must fail its attempt;
// whatever happens, every reply handed to a handler is the true reply of its
// own request, and every text the handlers write is the text a clean reply
// gives. Each case queues its kind and a read behind it (the request that a
// late or stray reply could be taken for).
//
// The cases are dealt to shards (one simulator and pty pair each), which
// ctest runs side by side; each shard prints its count and time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "link/request_catalogue.h"
#include "matrix/matrix_rig.h"
#include "screen/control_indices.h"
#include "screen/texts.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

constexpr int kShards = 24;

enum class Fault { Flip, Cut, Exception, NoiseBefore, NoiseAfter, LateTail, Silence };

struct Case {
  Fault fault;
  RequestKind kind;
  int value = 0;   // bit, cut length, exception code, noise bytes, tail delay in ms
  int value2 = 0;  // tail bytes
  std::string Name() const {
    static const char* const kNames[] = {"flip",        "cut",       "exception", "noise-before",
                                         "noise-after", "late-tail", "silence"};
    std::ostringstream name;
    name << kNames[static_cast<int>(fault)] << " kind " << static_cast<int>(kind);
    if (fault != Fault::Silence) name << " " << value;
    if (fault == Fault::LateTail) name << " ms, " << value2 << " bytes";
    return name.str();
  }
};

bool IsRead(RequestKind kind) {
  return kind == RequestKind::RemoteConnect || kind == RequestKind::ReadMeasurements ||
         kind == RequestKind::ReadRefs || kind == RequestKind::ReadPowerStatus ||
         kind == RequestKind::ReadParameters || kind == RequestKind::ReadFilterSettings;
}

// The read's total time-out for a kind: 100 ms per byte and 200 ms.
int ReadTimeoutMs(RequestKind kind) {
  const LinkTimeouts timeouts{};
  return static_cast<int>(timeouts.readTotalMultiplier * ExpectedReplyLength(kind) +
                          timeouts.readTotalConstant);
}

// A rough cost in seconds, to deal the cases evenly.
double Cost(const Case& c) {
  const double attempt = 0.3;
  const double timeout = ReadTimeoutMs(c.kind) / 1000.0;
  switch (c.fault) {
    case Fault::Silence:
      return 5 * (attempt + timeout) + 2;
    case Fault::LateTail:
      return 2 * attempt + c.value / 1000.0 + timeout;
    case Fault::Cut:
      return c.value == 0 ? 2 * attempt + timeout : 3 * attempt;
    default:
      return 3 * attempt;
  }
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (int code = 1; code <= kRequestKindCount; ++code) {
    const auto kind = static_cast<RequestKind>(code);
    const int length = static_cast<int>(ExpectedReplyLength(kind));
    for (int bit = 0; bit < 8 * length; ++bit) cases.push_back({Fault::Flip, kind, bit});
    for (int cut = 0; cut < length; ++cut) cases.push_back({Fault::Cut, kind, cut});
    for (int exception = 1; exception <= 4; ++exception)
      cases.push_back({Fault::Exception, kind, exception});
    for (int noise : {1, 2, 8}) cases.push_back({Fault::NoiseBefore, kind, noise});
    for (int noise : {1, 8}) cases.push_back({Fault::NoiseAfter, kind, noise});
    for (int half = 0; half <= 6; ++half) {
      const int delay = std::max(1, half * ReadTimeoutMs(kind) / 2);
      for (int tail : {3, length}) cases.push_back({Fault::LateTail, kind, delay, tail});
    }
    cases.push_back({Fault::Silence, kind});
  }
  return cases;
}

// The cases of one shard: dealt round the shards by falling cost; reads
// first, then the writes (which may change what a read gives).
std::vector<Case> ShardCases(int shard) {
  std::vector<Case> all = AllCases();
  std::stable_sort(all.begin(), all.end(),
                   [](const Case& a, const Case& b) { return Cost(a) > Cost(b); });
  std::vector<Case> mine;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (static_cast<int>(i % kShards) == shard) mine.push_back(all[i]);
  }
  std::stable_partition(mine.begin(), mine.end(), [](const Case& c) { return IsRead(c.kind); });
  return mine;
}

// The text entries of the controls log: control and text.
std::vector<std::pair<int, std::string>> TextsIn(const std::vector<std::string>& log) {
  std::vector<std::pair<int, std::string>> texts;
  for (const std::string& entry : log) {
    if (entry.rfind("text ", 0) != 0) continue;
    const std::size_t blank = entry.find(' ', 5);
    const int control = std::stoi(entry.substr(5, blank - 5));
    texts.emplace_back(control, blank == std::string::npos ? "" : entry.substr(blank + 1));
  }
  return texts;
}

bool Answered(const std::vector<MatrixEvent>& events, RequestKind kind) {
  for (const MatrixEvent& e : events) {
    if (e.type == MatrixEvent::Reply && e.kind == kind) return true;
  }
  return false;
}

bool Happened(const std::vector<MatrixEvent>& events, MatrixEvent::Type type) {
  for (const MatrixEvent& e : events) {
    if (e.type == type) return true;
  }
  return false;
}

class FaultMatrix : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (!RegsimPeer::SocatAvailable()) GTEST_SKIP() << "socat is not installed";
    std::string error;
    ASSERT_TRUE(rig.Start(RegsimPeer::RegsimPath(ORB_REGSIM_PATH), &error)) << error;
    ASSERT_TRUE(rig.OpenSession());
    addressLabel = rig.controls.Text(ctl::kAddressLabel);
    ASSERT_NE(addressLabel.find("01"), std::string::npos) << addressLabel;
  }

  // The read behind the case's request.
  static RequestKind FollowUp(RequestKind kind) {
    return kind == RequestKind::ReadMeasurements ? RequestKind::ReadRefs
                                                 : RequestKind::ReadMeasurements;
  }

  // A clean exchange of `kind`: its reply and its texts become the truth.
  void LearnTruth(RequestKind kind) {
    rig.events.Clear();
    rig.controls.ClearLog();
    rig.Enqueue(kind);
    const RequestKind last =
        kind == RequestKind::RemoteConnect ? RequestKind::ReadFilterSettings : kind;
    ASSERT_TRUE(rig.events.WaitUntil([&](const auto& seen) { return Answered(seen, last); }, 30s))
        << "no clean reply of kind " << static_cast<int>(kind);
    for (const MatrixEvent& e : rig.events.Events()) {
      if (e.type == MatrixEvent::Reply) truthReply[e.kind] = e.bytes;
    }
    for (const auto& text : TextsIn(rig.controls.Log())) truthText[text.first] = text.second;
  }

  void EnsureTruth(RequestKind kind) {
    if (truthReply.count(kind) == 0) LearnTruth(kind);
  }

  void Arm(const Case& c) {
    std::string command;
    switch (c.fault) {
      case Fault::Flip:
        command = "flip-next " + std::to_string(c.value);
        break;
      case Fault::Cut:
        command = "short-next " + std::to_string(c.value);
        break;
      case Fault::Exception:
        command = "exception-next " + std::to_string(c.value);
        break;
      case Fault::NoiseBefore:
        command = "noise-next " + std::to_string(c.value) + " before";
        break;
      case Fault::NoiseAfter:
        command = "noise-next " + std::to_string(c.value) + " after";
        break;
      case Fault::LateTail:
        command = "late-tail " + std::to_string(c.value) + " " + std::to_string(c.value2);
        break;
      case Fault::Silence:
        command = "silent on";
        break;
    }
    const std::string answer = rig.Command(command);
    ASSERT_EQ(answer.rfind("ok", 0), 0u) << command << " -> " << answer;
  }

  // Runs one case; false (with failures recorded) when it went wrong.
  void RunCase(const Case& c) {
    SCOPED_TRACE(c.Name());
    const RequestKind follow = FollowUp(c.kind);
    EnsureTruth(c.kind);
    EnsureTruth(follow);
    rig.events.Clear();
    rig.controls.ClearLog();
    Arm(c);
    rig.Enqueue(c.kind);
    if (c.kind == RequestKind::WriteFilterSettings) {
      // Its ring is served after the main ring: the read goes in behind it
      // once its first attempt has ended.
      ASSERT_TRUE(rig.events.WaitUntil(
          [&](const auto& seen) {
            for (const MatrixEvent& e : seen) {
              if (e.type == MatrixEvent::Attempt && e.kind == c.kind) return true;
            }
            return false;
          },
          30s));
    }
    rig.Enqueue(follow);

    // Done when the request has ended and the read behind has been answered
    // (after a RemoteConnect that was answered, the session start's last
    // read too), or when the link fell. WriteFilterSettings waits in its own
    // ring behind the read.
    const bool done = rig.events.WaitUntil(
        [&](const std::vector<MatrixEvent>& seen) {
          if (Happened(seen, MatrixEvent::LinkFailed)) return true;
          const bool ended =
              Answered(seen, c.kind) || Happened(seen, MatrixEvent::RemoteConnectFailed);
          if (!ended || !Answered(seen, follow)) return false;
          return c.kind != RequestKind::RemoteConnect ||
                 !Answered(seen, RequestKind::RemoteConnect) ||
                 Answered(seen, RequestKind::ReadFilterSettings);
        },
        90s);
    if (c.fault == Fault::Silence) rig.Command("silent off");
    ASSERT_TRUE(done) << "the case did not end";
    ASSERT_TRUE(rig.WaitSimulatorIdle(30s));
    const std::vector<MatrixEvent> events = rig.events.Events();

    // Never a wrong reply handed on, never a wrong text on a control.
    for (const MatrixEvent& e : events) {
      if (e.type != MatrixEvent::Reply) continue;
      const auto truth = truthReply.find(e.kind);
      if (truth != truthReply.end()) {
        EXPECT_EQ(e.bytes, truth->second) << "reply handed to kind " << static_cast<int>(e.kind);
      } else {
        EXPECT_TRUE(ReplyChecksumValid(e.bytes.data(), e.bytes.size()));
      }
      ++handed;
    }
    const bool remoteConnectFailed = Happened(events, MatrixEvent::RemoteConnectFailed);
    for (const auto& text : TextsIn(rig.controls.Log())) {
      if (text.first == ctl::kConnectButton) continue;  // the teardown's own text
      if (text.first == ctl::kAddressLabel) {
        const std::string notAvailable = addressLabel + texts::kAddressNotAvailable;
        EXPECT_TRUE(text.second == addressLabel ||
                    (remoteConnectFailed && text.second == notAvailable))
            << "address label " << text.second;
        continue;
      }
      const auto truth = truthText.find(text.first);
      if (truth == truthText.end()) continue;  // a control no clean reply writes
      EXPECT_EQ(text.second, truth->second) << "control " << text.first;
      ++textsChecked;
    }

    // What the attempts must show.
    std::vector<AttemptOutcome> outcomes;
    for (const MatrixEvent& e : events) {
      if (e.type == MatrixEvent::Attempt && e.kind == c.kind) outcomes.push_back(e.outcome);
    }
    ASSERT_FALSE(outcomes.empty());
    switch (c.fault) {
      case Fault::Flip:
      case Fault::Cut:
      case Fault::Exception:
      case Fault::NoiseBefore:
        EXPECT_NE(outcomes.front(), AttemptOutcome::Answered) << "the spoilt reply was taken";
        EXPECT_TRUE(Answered(events, c.kind)) << "the retry was not answered";
        break;
      case Fault::NoiseAfter:
        EXPECT_EQ(outcomes.front(), AttemptOutcome::Answered);
        EXPECT_TRUE(Answered(events, follow));
        break;
      case Fault::Silence:
        EXPECT_EQ(outcomes.size(), static_cast<std::size_t>(kAttemptsPerRequest));
        EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), AttemptOutcome::Answered), 0);
        EXPECT_TRUE(c.kind == RequestKind::RemoteConnect
                        ? remoteConnectFailed
                        : Happened(events, MatrixEvent::LinkFailed));
        break;
      case Fault::LateTail:
        break;
    }
    for (AttemptOutcome outcome : outcomes) {
      if (outcome != AttemptOutcome::Answered) ++failedAttempts;
    }

    if (Happened(events, MatrixEvent::LinkFailed)) {
      ASSERT_TRUE(rig.OpenSession()) << "the session did not come back";
      ++sessionsReopened;
    }
    // A write may change what the reads give: learn them again when needed.
    if (!IsRead(c.kind)) {
      for (RequestKind read :
           {RequestKind::ReadRefs, RequestKind::ReadParameters, RequestKind::ReadFilterSettings}) {
        truthReply.erase(read);
      }
    }
  }

  MatrixRig rig;
  std::string addressLabel;
  std::map<RequestKind, Bytes> truthReply;
  std::map<int, std::string> truthText;
  int handed = 0;
  int textsChecked = 0;
  int failedAttempts = 0;
  int sessionsReopened = 0;
};

TEST_P(FaultMatrix, NoFaultGivesAWrongValue) {
  const auto started = std::chrono::steady_clock::now();
  const std::vector<Case> cases = ShardCases(GetParam());
  int run = 0;
  for (const Case& c : cases) {
    RunCase(c);
    ++run;
    if (HasFatalFailure()) break;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf(
      "fault matrix shard %d of %d: %d of %zu cases (%zu in all) in %.0f s; %d failed attempts, "
      "%d replies handed on, %d texts checked, %d sessions reopened\n",
      GetParam(), kShards, run, cases.size(), AllCases().size(), seconds, failedAttempts, handed,
      textsChecked, sessionsReopened);
  EXPECT_EQ(run, static_cast<int>(cases.size()));
}

INSTANTIATE_TEST_SUITE_P(Shards, FaultMatrix, ::testing::Range(0, kShards));

}  // namespace
