// A scripted serial device on the virtual clock: records every operation with
// its virtual time and answers each read with the next scripted reply. A reply
// without bytes (or an empty script) is silence: the read takes its whole
// total time-out; a short reply ends after the interval time-out, as on the port.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fakes/virtual_clock.h"
#include "link/serial_device.h"

enum class SerialOpType {
  Open,
  ApplyLineSettings,
  ApplyTimeouts,
  Purge,
  Write,
  Read,
  Abort,
  Close
};

struct SerialOp {
  SerialOpType type;
  std::uint64_t atMs;
  std::vector<std::uint8_t> bytes;  // written, or delivered by a read
  std::uint32_t asked;              // bytes a read asked for
};

struct ScriptedReply {
  ScriptedReply() = default;
  ScriptedReply(std::vector<std::uint8_t> replyBytes, bool succeeds = true,
                std::function<void()> action = {})
      : bytes(std::move(replyBytes)), readSucceeds(succeeds), duringRead(std::move(action)) {}

  std::vector<std::uint8_t> bytes;
  bool readSucceeds = true;
  std::function<void()> duringRead;  // runs inside the read, before it returns
};

class ScriptedSerial final : public SerialDevice {
 public:
  explicit ScriptedSerial(VirtualClock& clock) : clock_(clock) {}

  bool Open(const char* name) override;
  bool ApplyLineSettings() override;
  bool ApplyTimeouts(const LinkTimeouts& timeouts) override;
  void FlushAndPurge() override;
  bool Write(const std::uint8_t* bytes, std::uint32_t count) override;
  bool Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t* got) override;
  void AbortPending() override;
  void Close() override;
  bool IsOpen() const override { return open_; }

  void Script(ScriptedReply reply) { replies_.push_back(std::move(reply)); }
  std::vector<SerialOp> OpsOf(SerialOpType type) const;
  int Count(SerialOpType type) const { return static_cast<int>(OpsOf(type).size()); }

  std::function<void()> duringPurge;  // runs inside every purge
  bool failWrites = false;            // every write reports a failure
  bool openSucceeds = true;
  std::string openedName;
  std::vector<SerialOp> ops;

 private:
  void Record(SerialOpType type, std::vector<std::uint8_t> bytes = {}, std::uint32_t asked = 0);

  VirtualClock& clock_;
  LinkTimeouts timeouts_;
  std::deque<ScriptedReply> replies_;
  bool open_ = false;
};
