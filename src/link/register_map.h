// The controller's register map as the terminal speaks it: where each block
// starts and how many registers (or bits) it spans. The request catalogue
// is built from these names; the simulator keeps a copy of its own.
#pragma once
#include <cstdint>

namespace reg {

// Coils.
constexpr std::uint16_t kFirstValveCoil = 0x0001;  // valves 1..6: 0001h..0006h
constexpr std::uint16_t kSvrlStepCoil = 0x0009;    // on: one step up, off: one step down
constexpr std::uint16_t kCoilOn = 0xFF00;
constexpr std::uint16_t kCoilOff = 0x0000;

// Discrete inputs.
constexpr std::uint16_t kPowerStatusInput = 0x0012;
constexpr std::uint16_t kPowerStatusInputs = 1;

// Input registers: the measurement block 0013h..0024h; the session start
// reads one register inside it.
constexpr std::uint16_t kMeasurementBlock = 0x0013;
constexpr std::uint16_t kMeasurementRegisters = 18;
constexpr std::uint16_t kSessionProbe = 0x0020;
constexpr std::uint16_t kSessionProbeRegisters = 1;

// Holding registers.
constexpr std::uint16_t kControlMode = 0x0024;  // 1 РУ, 2 ШУ, 3 PA, 4 QA, 5 QM
constexpr std::uint16_t kPaSetpoints = 0x0025;  // P2В, P2Н: 2 floats
constexpr std::uint16_t kPaSetpointRegisters = 4;
constexpr std::uint16_t kQaSetpoints = 0x0029;  // P2В, P2Н, Qу: 3 floats
constexpr std::uint16_t kQaSetpointRegisters = 6;
constexpr std::uint16_t kQmSetpoints = 0x002F;  // P2В, P2Н1, P2Н2, Qу: 4 floats
constexpr std::uint16_t kQmSetpointRegisters = 8;
constexpr std::uint16_t kAllSetpointRegisters =  // ReadRefs: 0025h..0036h
    kPaSetpointRegisters + kQaSetpointRegisters + kQmSetpointRegisters;
constexpr std::uint16_t kParameters = 0x0037;  // 5 floats, then 8 registers: 0037h..0048h
constexpr std::uint16_t kParameterRegisters = 18;
constexpr std::uint16_t kFilterSwitch = 0x0049;                           // 00FFh on, 0000h off
constexpr std::uint16_t kParametersWithSwitch = kParameterRegisters + 1;  // ReadParameters
constexpr std::uint16_t kFilterSettings = 0x004A;  // 3 registers, then 1 float: 004Ah..004Eh
constexpr std::uint16_t kFilterSettingRegisters = 5;

static_assert(kQaSetpoints == kPaSetpoints + kPaSetpointRegisters, "setpoint blocks are adjacent");
static_assert(kQmSetpoints == kQaSetpoints + kQaSetpointRegisters, "setpoint blocks are adjacent");
static_assert(kParameters == kQmSetpoints + kQmSetpointRegisters,
              "parameters follow the setpoints");
static_assert(kFilterSwitch == kParameters + kParameterRegisters,
              "the switch follows the parameters");
static_assert(kFilterSettings == kFilterSwitch + 1, "the filter settings follow the switch");

}  // namespace reg
