// The plant: regulation by mode, valve actuation, pressures and flow.
#include "plant.h"

#include <algorithm>
#include <cmath>

namespace regsim {
namespace {

constexpr int kValveCount = 8;
constexpr unsigned kSvrlSlewPerStep = 5;       // how far Svrl actual follows per step
constexpr float kLoadConductance = 60.0f;      // the consumers behind the regulator, in Svrl units
constexpr float kPressureTimeConstant = 1.5f;  // seconds
constexpr float kFlowPerSvrl = 1.0f;           // flow per Svrl unit and sqrt(кгс/см2)
constexpr float kFlowTolerance = 0.02f;        // QA holds the flow within 2 % of its setpoint
constexpr float kP1Noise = 0.03f;
constexpr float kTgNoise = 0.05f;
constexpr float kP2Noise = 0.01f;

// Svrl is a 16-bit register: the valve weights may add up to more, so the
// top of the range is the smaller of the two.
std::uint16_t ClampSvrl(const SimState& state, long value) {
  constexpr long kRegisterTop = 0xFFFF;
  const long top = std::min(static_cast<long>(SvrlCapacity(state)), kRegisterTop);
  return static_cast<std::uint16_t>(std::clamp(value, 0L, top));
}

// The valves that make up a cross-section, the widest first.
std::uint8_t ValvesForCrossSection(const SimState& state, unsigned cross_section) {
  int order[kValveCount];
  for (int i = 0; i < kValveCount; ++i) order[i] = i + 1;
  std::sort(order, order + kValveCount, [&](int a, int b) {
    const unsigned wa = ValveWeight(state, a);
    const unsigned wb = ValveWeight(state, b);
    return wa != wb ? wa > wb : a < b;
  });
  std::uint8_t bits = 0;
  unsigned left = cross_section;
  for (int valve : order) {
    const unsigned weight = ValveWeight(state, valve);
    if (weight != 0 && weight <= left) {
      bits = static_cast<std::uint8_t>(bits | (1u << (valve - 1)));
      left -= weight;
    }
  }
  return bits;
}

// +1 to open further, -1 to close, 0 to hold: the controller's decision in
// the automatic modes. PA keeps P2 between its two limits; QA also holds the
// flow at its setpoint inside those limits; QM caps the flow but does not let
// P2 fall below its second lower limit for it.
int RegulationDemand(const SimState& s) {
  const float p2 = s.m.p2;
  const float q = s.m.q;
  switch (s.m.mode) {
    case kModePa:
      if (p2 > HoldingFloat(s, reg::kPaP2Upper)) return -1;
      if (p2 < HoldingFloat(s, reg::kPaP2Lower)) return +1;
      return 0;
    case kModeQa: {
      const float target = HoldingFloat(s, reg::kQaFlow);
      if (p2 > HoldingFloat(s, reg::kQaP2Upper)) return -1;
      if (p2 < HoldingFloat(s, reg::kQaP2Lower)) return +1;
      if (q < target * (1.0f - kFlowTolerance)) return +1;
      if (q > target * (1.0f + kFlowTolerance)) return -1;
      return 0;
    }
    case kModeQm:
      if (q > HoldingFloat(s, reg::kQmFlow)) {
        return p2 > HoldingFloat(s, reg::kQmP2Lower2) ? -1 : 0;
      }
      if (p2 > HoldingFloat(s, reg::kQmP2Upper)) return -1;
      if (p2 < HoldingFloat(s, reg::kQmP2Lower1)) return +1;
      return 0;
    default:
      return 0;
  }
}

void Regulate(SimState& s) {
  switch (s.m.mode) {
    case kModeManual:
      s.m.svrl_calc = ClampSvrl(s, static_cast<long>(ValveCrossSection(s, s.m.valves)));
      break;
    case kModeStep:
      s.m.step_pct =
          static_cast<std::uint8_t>(s.m.svrl_calc * 100u / std::max(1u, SvrlCapacity(s)));
      break;
    case kModePa:
    case kModeQa:
    case kModeQm:
      s.m.svrl_calc = ClampSvrl(s, static_cast<long>(s.m.svrl_calc) + RegulationDemand(s));
      break;
    default:  // mode 0 and unknown codes: the regulator holds still
      break;
  }
}

void ActuateValves(SimState& s) {
  const unsigned target = s.m.svrl_calc;
  const unsigned actual = s.m.svrl_act;
  if (actual < target) {
    s.m.svrl_act = static_cast<std::uint16_t>(std::min(target, actual + kSvrlSlewPerStep));
  } else if (actual > target) {
    s.m.svrl_act =
        static_cast<std::uint16_t>(std::max(target, actual - std::min(actual, kSvrlSlewPerStep)));
  }
  // In РУ the valves are the operator's; in mode 0 they stay as they are.
  if (s.m.mode >= kModeStep && s.m.mode <= kModeQm) {
    s.m.valves = ValvesForCrossSection(s, s.m.svrl_act);
  }
}

void FlowLine(SimState& s, NoiseSource& noise, float noise_scale, double seconds) {
  s.m.p1 = s.levels.p1 + noise.Symmetric(kP1Noise * noise_scale);
  s.m.tg = s.levels.tg + noise.Symmetric(kTgNoise * noise_scale);
  const float open = static_cast<float>(s.m.svrl_act);
  const float settled = s.m.p1 * open / (open + kLoadConductance);
  const float share = std::min(1.0f, static_cast<float>(seconds) / kPressureTimeConstant);
  s.m.p2 += (settled - s.m.p2) * share + noise.Symmetric(kP2Noise * noise_scale);
  if (!std::isfinite(s.m.p2)) s.m.p2 = settled;
  const float drop = std::max(0.0f, s.m.p1 - s.m.p2);
  s.m.q = kFlowPerSvrl * open * std::sqrt(drop);
}

}  // namespace

std::uint16_t ValveWeight(const SimState& state, int valve) {
  if (valve >= 1 && valve <= 6) return static_cast<std::uint16_t>(1u << (valve - 1));
  if (valve == 7) return HoldingRegister(state, reg::kWeight7);
  if (valve == 8) return HoldingRegister(state, reg::kWeight8);
  return 0;
}

unsigned ValveCrossSection(const SimState& state, std::uint8_t valve_bits) {
  unsigned sum = 0;
  for (int valve = 1; valve <= kValveCount; ++valve) {
    if (valve_bits & (1u << (valve - 1))) sum += ValveWeight(state, valve);
  }
  return sum;
}

unsigned SvrlCapacity(const SimState& state) {
  return ValveCrossSection(state, 0xFF);
}

void CommandValve(SimState& state, int valve, bool open) {
  if (state.m.mode != kModeManual || valve < 1 || valve > kValveCount) return;
  const auto bit = static_cast<std::uint8_t>(1u << (valve - 1));
  state.m.valves =
      static_cast<std::uint8_t>(open ? (state.m.valves | bit) : (state.m.valves & ~bit));
  state.m.svrl_calc = ClampSvrl(state, static_cast<long>(ValveCrossSection(state, state.m.valves)));
}

void StepSvrl(SimState& state, bool up) {
  if (state.m.mode != kModeStep) return;
  state.m.svrl_calc = ClampSvrl(state, static_cast<long>(state.m.svrl_calc) + (up ? 1 : -1));
  Regulate(state);  // the step percentage follows at once
}

void AdvancePlant(SimState& state, NoiseSource& noise, float noise_scale, double seconds) {
  Regulate(state);
  ActuateValves(state);
  FlowLine(state, noise, noise_scale, seconds);
}

}  // namespace regsim
