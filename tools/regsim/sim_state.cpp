// Register access to the simulated controller's data.
#include "sim_state.h"

#include "link/frame_codec.h"

namespace regsim {
namespace {

// Both ends count: 0024h - 0013h + 1 = 18 registers.
constexpr int kInputRegisterCount = kLastInputRegister - kFirstInputRegister + 1;

// Pairs the four encoded bytes into two registers, the earlier byte of each pair in the high half.
// HoldingFloat takes them apart the same way, so the two must change together.
void PutFloat(float value, std::uint16_t* registers) {
  std::uint8_t bytes[4];
  EncodeFloat(value, bytes);
  registers[0] = static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
  registers[1] = static_cast<std::uint16_t>((bytes[2] << 8) | bytes[3]);
}

// The measurement block 0013h..0024h; bytes the terminal does not use are 0.
void RenderMeasurementBlock(const Measurements& m, std::uint16_t block[kInputRegisterCount]) {
  // The caller's array arrives uninitialized and nothing below fills 001Eh and 0020h, so without
  // this loop those two would return stack contents.
  for (int i = 0; i < kInputRegisterCount; ++i) block[i] = 0;
  PutFloat(m.p1, &block[0x13 - kFirstInputRegister]);
  PutFloat(m.p2, &block[0x15 - kFirstInputRegister]);
  PutFloat(m.tg, &block[0x17 - kFirstInputRegister]);
  PutFloat(m.q, &block[0x19 - kFirstInputRegister]);
  block[0x1B - kFirstInputRegister] = m.svrl_calc;
  block[0x1C - kFirstInputRegister] = m.svrl_act;
  block[0x1D - kFirstInputRegister] = m.step_pct;
  block[0x1F - kFirstInputRegister] = m.failure;
  block[0x21 - kFirstInputRegister] = m.valves;
  PutFloat(m.battery, &block[0x22 - kFirstInputRegister]);
  block[0x24 - kFirstInputRegister] = m.mode;
}

// The array starts at 0025h because the mode at 0024h is kept in m.mode: 0025h gives 0 and 004Eh
// gives 41, the last of 42 entries. 0024h itself would give -1, so callers must handle the mode
// register before coming here.
int StoredIndex(std::uint16_t address) {
  return address - (kFirstHoldingRegister + 1);
}

}  // namespace

SimState DefaultSimState() {
  SimState s;
  s.levels.p1 = 12.0f;
  s.levels.tg = 15.0f;
  // The reported P1 and Tг start exactly on their levels, so the levels have to be set first.
  s.m.p1 = s.levels.p1;
  s.m.p2 = 5.5f;
  s.m.tg = s.levels.tg;
  s.m.q = 0.0f;
  s.m.svrl_calc = 50;
  s.m.svrl_act = 50;
  s.m.valves = 50;  // valves 2, 5 and 6: the weights 2 + 16 + 32
  s.m.battery = 12.6f;
  s.m.mode = kModePa;
  s.mains = 0;

  // Each float also fills the register after its address, which is why the float addresses are two
  // apart.
  SetHoldingFloat(s, reg::kPaP2Upper, 6.0f);
  SetHoldingFloat(s, reg::kPaP2Lower, 5.0f);
  SetHoldingFloat(s, reg::kQaP2Upper, 6.5f);
  SetHoldingFloat(s, reg::kQaP2Lower, 4.5f);
  SetHoldingFloat(s, reg::kQaFlow, 150.0f);
  SetHoldingFloat(s, reg::kQmP2Upper, 6.5f);
  SetHoldingFloat(s, reg::kQmP2Lower1, 5.0f);
  SetHoldingFloat(s, reg::kQmP2Lower2, 4.0f);
  SetHoldingFloat(s, reg::kQmFlow, 200.0f);
  SetHoldingFloat(s, reg::kP2Max, 8.0f);
  SetHoldingFloat(s, reg::kP2Min, 3.0f);
  SetHoldingFloat(s, reg::kDeltaP, 0.5f);
  SetHoldingFloat(s, reg::kValve1Area, 12.5f);
  SetHoldingFloat(s, reg::kForcedModeD, 0.5f);
  SetHoldingRegister(s, reg::kPeriodP, 5);
  SetHoldingRegister(s, reg::kPeriodQ, 10);
  SetHoldingRegister(s, reg::kFailureDelay, 30);
  SetHoldingRegister(s, reg::kDeltaG, 25);
  SetHoldingRegister(s, reg::kRangeP1, 16);
  SetHoldingRegister(s, reg::kRangeP2, 10);
  SetHoldingRegister(s, reg::kWeight7, 64);
  SetHoldingRegister(s, reg::kWeight8, 128);
  SetHoldingRegister(s, reg::kFilterSwitch, 0x00FF);
  SetHoldingRegister(s, reg::kFilterSeq, 4);
  SetHoldingRegister(s, reg::kFilterTime, 2);
  SetHoldingRegister(s, reg::kPtimeDiv, 10);
  SetHoldingFloat(s, reg::kFilterF, 16.0f);
  return s;
}

// Renders the whole block anew for one register, so the result follows the current measurements
// and no second copy has to be kept in step.
std::uint16_t InputRegister(const SimState& state, std::uint16_t address) {
  if (!IsInputRegister(address)) return 0;
  std::uint16_t block[kInputRegisterCount];
  RenderMeasurementBlock(state.m, block);
  return block[address - kFirstInputRegister];
}

std::uint16_t HoldingRegister(const SimState& state, std::uint16_t address) {
  // The mode test comes first because IsHoldingRegister also accepts 0024h, which has no entry in
  // the array.
  if (address == kModeRegister) return state.m.mode;
  if (!IsHoldingRegister(address)) return 0;
  return state.holding[StoredIndex(address)];
}

bool HoldingValueAccepted(std::uint16_t address, std::uint16_t value) {
  // The value matters for the mode register alone: 0 and 6 are refused there, while elsewhere only
  // the address decides.
  if (address == kModeRegister) return value >= kModeManual && value <= kModeQm;
  return IsHoldingRegister(address);
}

void SetHoldingRegister(SimState& state, std::uint16_t address, std::uint16_t value) {
  if (address == kModeRegister) {
    // Only the low byte is kept, so 0103h would be stored as mode 3. An address outside the table
    // changes nothing.
    state.m.mode = static_cast<std::uint8_t>(value);
  } else if (IsHoldingRegister(address)) {
    state.holding[StoredIndex(address)] = value;
  }
}

// The address must leave room for a second register: at 004Eh the other half lies outside the
// table and reads as 0.
float HoldingFloat(const SimState& state, std::uint16_t address) {
  const std::uint16_t low = HoldingRegister(state, address);
  const std::uint16_t high = HoldingRegister(state, static_cast<std::uint16_t>(address + 1));
  const std::uint8_t bytes[4] = {
      static_cast<std::uint8_t>(low >> 8), static_cast<std::uint8_t>(low),
      static_cast<std::uint8_t>(high >> 8), static_cast<std::uint8_t>(high)};
  return DecodeFloat(bytes);
}

void SetHoldingFloat(SimState& state, std::uint16_t address, float value) {
  std::uint16_t registers[2];
  PutFloat(value, registers);
  SetHoldingRegister(state, address, registers[0]);
  SetHoldingRegister(state, static_cast<std::uint16_t>(address + 1), registers[1]);
}

}  // namespace regsim
