// A simple model of the regulated line: P2 and the flow respond to the open
// cross-section Svrl, which the controller sets according to its mode.
#pragma once
#include <cstdint>

#include "noise_source.h"
#include "sim_state.h"

namespace regsim {

// Cross-section weight of valve n (1..8): 1, 2, 4, ... 32 for valves 1 to 6,
// the parameters 0047h and 0048h for valves 7 and 8.
std::uint16_t ValveWeight(const SimState& state, int valve);

// Sum of the weights of the valves whose bits are set.
unsigned ValveCrossSection(const SimState& state, std::uint8_t valve_bits);

// The largest Svrl, all eight valves open.
unsigned SvrlCapacity(const SimState& state);

// Coil 0001h..0006h: in mode РУ a valve opens or closes and Svrl follows; in
// other modes the controller keeps its own valve choice and ignores it.
void CommandValve(SimState& state, int valve, bool open);

// Coil 0009h: in mode ШУ one step of Svrl up or down; ignored otherwise.
void StepSvrl(SimState& state, bool up);

// One step of simulated time: the controller's regulation by mode, the valves
// following it, and the line's pressures and flow. `noise_scale` 0 gives a
// noise-free plant.
void AdvancePlant(SimState& state, NoiseSource& noise, float noise_scale, double seconds);

}  // namespace regsim
