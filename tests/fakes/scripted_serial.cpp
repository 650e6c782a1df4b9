/*
 * Plays a serial line from a script: replies queued by Script pass through Read into the caller's
 * buffer, and each device call adds an entry to ops. ApplyTimeouts comes before the reads it is
 * meant to time, because Read moves the shared clock on by the stored time-outs. Open and Close
 * only switch open_, so the script and the log outlast a reopening.
 */
#include "fakes/scripted_serial.h"

#include <algorithm>

DeviceOutcome ScriptedSerial::Open(const char* name) {
  Record(SerialOpType::Open);
  // Recorded above, so refused attempts count too; Busy wins over a scripted Missing.
  if (open_) return DeviceOutcome::Busy;
  if (!openSucceeds) return DeviceOutcome::Missing;
  openedName = name;
  open_ = true;
  return DeviceOutcome::Ok;
}

DeviceOutcome ScriptedSerial::ApplyLineSettings() {
  Record(SerialOpType::ApplyLineSettings);
  return open_ ? DeviceOutcome::Ok : DeviceOutcome::SettingsRefused;
}

DeviceOutcome ScriptedSerial::ApplyTimeouts(const LinkTimeouts& timeouts) {
  Record(SerialOpType::ApplyTimeouts);
  timeouts_ = timeouts;
  return open_ ? DeviceOutcome::Ok : DeviceOutcome::TimeoutsRefused;
}

void ScriptedSerial::FlushAndPurge() {
  Record(SerialOpType::Purge);
  if (duringPurge) duringPurge();
}

bool ScriptedSerial::Write(const std::uint8_t* bytes, std::uint32_t count) {
  Record(SerialOpType::Write, std::vector<std::uint8_t>(bytes, bytes + count));
  return !failWrites;
}

bool ScriptedSerial::Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t* got) {
  *got = 0;
  ScriptedReply reply;
  // An empty script leaves the default reply: no bytes, yet a read that succeeds.
  if (!replies_.empty()) {
    reply = std::move(replies_.front());
    replies_.pop_front();
  }
  // Bytes beyond the count stay unread, like a late tail on the line.
  const std::uint32_t delivered = std::min(count, static_cast<std::uint32_t>(reply.bytes.size()));
  std::copy_n(reply.bytes.begin(), delivered, buffer);
  *got = delivered;
  // Logged before the clock moves, so atMs is the read's start.
  Record(SerialOpType::Read, std::vector<std::uint8_t>(buffer, buffer + delivered), count);
  if (delivered == 0) {
    // With multiplier 2, constant 100 and count 7, silence costs 114 ms; a full read costs
    // nothing.
    clock_.nowMs += static_cast<std::uint32_t>(
        std::uint64_t{timeouts_.readTotalMultiplier} * count + timeouts_.readTotalConstant);
  } else if (delivered < count) {
    clock_.nowMs += timeouts_.readInterval;  // the interval runs from the last byte
  }
  // Runs with the buffer filled and the time already spent.
  if (reply.duringRead) reply.duringRead();
  return reply.readSucceeds;
}

void ScriptedSerial::AbortPending() {
  Record(SerialOpType::Abort);
}

void ScriptedSerial::Close() {
  Record(SerialOpType::Close);
  open_ = false;
}

std::vector<SerialOp> ScriptedSerial::OpsOf(SerialOpType type) const {
  std::vector<SerialOp> out;
  for (const SerialOp& op : ops) {
    if (op.type == type) out.push_back(op);
  }
  return out;
}

void ScriptedSerial::Record(SerialOpType type, std::vector<std::uint8_t> bytes,
                            std::uint32_t asked) {
  ops.push_back({type, clock_.nowMs.load(), std::move(bytes), asked});
}
