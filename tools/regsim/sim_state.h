// The controller's data as the simulator holds it: the measurement block, the
// mains input and the holding registers, with access by Modbus address.
#pragma once
#include <cstdint>

namespace regsim {

// Register map of the controller (addresses as on the wire).
constexpr std::uint16_t kFirstValveCoil = 0x0001;
constexpr std::uint16_t kLastValveCoil = 0x0006;
constexpr std::uint16_t kSvrlStepCoil = 0x0009;
constexpr std::uint16_t kMainsInput = 0x0012;
constexpr std::uint16_t kFirstInputRegister = 0x0013;
constexpr std::uint16_t kLastInputRegister = 0x0024;
constexpr std::uint16_t kModeRegister = 0x0024;  // holding; also the last input register
constexpr std::uint16_t kFirstHoldingRegister = kModeRegister;
constexpr std::uint16_t kLastHoldingRegister = 0x004E;

// Holding registers with a meaning of their own; a float takes two registers.
namespace reg {
constexpr std::uint16_t kPaP2Upper = 0x25;
constexpr std::uint16_t kPaP2Lower = 0x27;
constexpr std::uint16_t kQaP2Upper = 0x29;
constexpr std::uint16_t kQaP2Lower = 0x2B;
constexpr std::uint16_t kQaFlow = 0x2D;
constexpr std::uint16_t kQmP2Upper = 0x2F;
constexpr std::uint16_t kQmP2Lower1 = 0x31;
constexpr std::uint16_t kQmP2Lower2 = 0x33;
constexpr std::uint16_t kQmFlow = 0x35;
constexpr std::uint16_t kP2Max = 0x37;
constexpr std::uint16_t kP2Min = 0x39;
constexpr std::uint16_t kDeltaP = 0x3B;
constexpr std::uint16_t kValve1Area = 0x3D;
constexpr std::uint16_t kForcedModeD = 0x3F;
constexpr std::uint16_t kPeriodP = 0x41;
constexpr std::uint16_t kPeriodQ = 0x42;
constexpr std::uint16_t kFailureDelay = 0x43;
constexpr std::uint16_t kDeltaG = 0x44;
constexpr std::uint16_t kRangeP1 = 0x45;
constexpr std::uint16_t kRangeP2 = 0x46;
constexpr std::uint16_t kWeight7 = 0x47;
constexpr std::uint16_t kWeight8 = 0x48;
constexpr std::uint16_t kFilterSwitch = 0x49;
constexpr std::uint16_t kFilterSeq = 0x4A;
constexpr std::uint16_t kFilterTime = 0x4B;
constexpr std::uint16_t kPtimeDiv = 0x4C;
constexpr std::uint16_t kFilterF = 0x4D;
}  // namespace reg

// Control modes as the controller reports them.
constexpr std::uint8_t kModeRegulatorManual = 0;  // entered by the regulator only
constexpr std::uint8_t kModeManual = 1;           // РУ: valves by hand
constexpr std::uint8_t kModeStep = 2;             // ШУ: Svrl in steps
constexpr std::uint8_t kModePa = 3;
constexpr std::uint8_t kModeQa = 4;
constexpr std::uint8_t kModeQm = 5;

// The values of the measurement block (input registers 0013h..0024h).
struct Measurements {
  float p1 = 0;  // inlet pressure, кгс/см2
  float p2 = 0;  // outlet pressure, кгс/см2
  float tg = 0;  // temperature, °C
  float q = 0;   // flow, thousands of nm3/h
  std::uint16_t svrl_calc = 0;
  std::uint16_t svrl_act = 0;
  std::uint8_t step_pct = 0;
  std::uint8_t failure = 0;
  std::uint8_t valves = 0;  // bit n-1 is valve n
  float battery = 0;        // volts
  std::uint8_t mode = 0;
};

// What the plant holds besides the reported values: the levels that P1 and Tг
// keep around (the reported values carry the noise).
struct PlantLevels {
  float p1 = 0;
  float tg = 0;
};

constexpr int kStoredHoldingCount = kLastHoldingRegister - kFirstHoldingRegister;  // 0025h..004Eh

struct SimState {
  Measurements m;
  PlantLevels levels;
  std::uint8_t mains = 0;  // discrete input 0012h: 0 mains present, 1 mains lost
  std::uint16_t holding[kStoredHoldingCount] = {};  // 0025h..004Eh; the mode lives in m.mode
};

// A controller after power-up: plausible setpoints and parameters, mode PA.
SimState DefaultSimState();

inline bool IsInputRegister(unsigned address) {
  return address >= kFirstInputRegister && address <= kLastInputRegister;
}
inline bool IsHoldingRegister(unsigned address) {
  return address >= kFirstHoldingRegister && address <= kLastHoldingRegister;
}

// Register values; the address must be inside its table.
std::uint16_t InputRegister(const SimState& state, std::uint16_t address);
std::uint16_t HoldingRegister(const SimState& state, std::uint16_t address);

// What a master may write: every holding register takes any value except the
// mode register, which takes the modes 1..5.
bool HoldingValueAccepted(std::uint16_t address, std::uint16_t value);

// Stores a value unchecked (the simulator's own commands may set any mode).
void SetHoldingRegister(SimState& state, std::uint16_t address, std::uint16_t value);

// A float over two holding registers, the first holding the low 16 bits.
float HoldingFloat(const SimState& state, std::uint16_t address);
void SetHoldingFloat(SimState& state, std::uint16_t address, float value);

}  // namespace regsim
