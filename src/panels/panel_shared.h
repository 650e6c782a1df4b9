// The shared bytes of the replies that the panels, the operator's commands
// and the colour rules use across the two threads. Single bytes written by
// one side and read by the other without waiting; a reader that sees the old
// value paints the old colour until the next repaint.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

struct PendingChangeNumbers {
  // Numbers a new change; never kNoChange (0).
  std::uint32_t Begin(std::atomic<std::uint32_t>& change) {
    const std::uint32_t number = Next();
    change.store(number);
    return number;
  }
  // Numbers a command that nothing waits for (an Svrl step, the filter
  // switch), so that its echo tells it from every other command.
  std::uint32_t Next() {
    std::uint32_t number = next.fetch_add(1) + 1;
    if (number == 0) number = next.fetch_add(1) + 1;
    return number;
  }
  std::atomic<std::uint32_t> next{0};
  std::atomic<std::uint32_t> pa{0};
  std::atomic<std::uint32_t> qa{0};
  std::atomic<std::uint32_t> qm{0};
  std::atomic<std::uint32_t> regime{0};
  std::atomic<std::uint32_t> valve{0};
  std::atomic<std::uint32_t> parameters{0};
};

struct PanelShared {
  // Bit n - 1 set: valve n is on. 0 until the first measurement reply; kept
  // across sessions and links.
  std::atomic<std::uint8_t> valveStateBits{0};
  // The bit of the last commanded valve; counts only while ValveChEvent is set.
  std::atomic<std::uint8_t> commandedValveBit{0};
  // Measurement replies since the last valve command.
  std::atomic<std::uint8_t> valveCommandAge{0};
  // The valve command (interface thread) and the count of replies that may
  // end it (poll thread) exclude each other, so that a command is never
  // cleared by a count that began before it. Held for a few steps only.
  std::mutex valveGuard;
  // The value the next WriteFilterSwitch sends: FFh at start.
  std::atomic<std::uint8_t> filterSwitchValue{0xFF};
  // From a WriteParameters confirmation to the next WriteFilterSettings
  // confirmation, with the change number of the "Установить" it confirmed;
  // interface thread only (inside the replies' steps).
  bool parametersWritten = false;
  std::uint32_t parametersWrittenChange = 0;
  // The number of each pending change of the operator, from one counter: a
  // confirmation ends the change of its own number only, and a mode change
  // the setpoint edits opened before it.
  PendingChangeNumbers changes;
};
