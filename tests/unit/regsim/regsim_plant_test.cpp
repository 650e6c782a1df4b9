// The simulated line: the controller's regulation by mode and the response of
// pressure and flow, run noise-free so that the outcome is exact.
#include <gtest/gtest.h>

#include "regsim/plant.h"
#include "sim_rig.h"

namespace regsim_test {
namespace {

using namespace regsim;

// Steps the plant directly, without requests or a clock, and checks where SVRL, valves, pressure
// and flow end up in several modes. InMode makes the start state, a test may then override single
// fields, and RunFor repeats AdvancePlant at this step with the noise off unless asked. The last
// test goes through SimRig instead, to see the simulator's own timer take the steps.
constexpr double kStep = 0.1;

void RunFor(SimState& s, double seconds, float noise_scale = 0.0f, std::uint32_t seed = 1) {
  // A new source for every run starts the seed's sequence over, which lets two runs with seed 7
  // match.
  NoiseSource noise(seed);
  // Sums of 0.1 are inexact, so a long run may take one step more than seconds / kStep; a run of
  // kStep takes exactly one.
  for (double t = 0; t < seconds; t += kStep) AdvancePlant(s, noise, noise_scale, kStep);
}

SimState InMode(std::uint8_t mode, std::uint16_t svrl) {
  SimState s = DefaultSimState();
  s.m.mode = mode;
  s.m.svrl_calc = s.m.svrl_act = svrl;
  return s;
}

TEST(RegsimPlant, PaBringsP2IntoItsBandFromEitherSide) {
  for (const std::uint16_t start : {std::uint16_t{0}, std::uint16_t{255}}) {
    SCOPED_TRACE(start);
    SimState s = InMode(kModePa, start);
    s.m.p2 = start == 0 ? 0.0f : 12.0f;
    RunFor(s, 60);
    EXPECT_GE(s.m.p2, HoldingFloat(s, reg::kPaP2Lower) - 0.1f);
    EXPECT_LE(s.m.p2, HoldingFloat(s, reg::kPaP2Upper) + 0.1f);
    EXPECT_GT(s.m.q, 0.0f);
  }
}

TEST(RegsimPlant, QaHoldsTheFlowAndQmCapsIt) {
  SimState qa = InMode(kModeQa, 0);
  SetHoldingFloat(qa, reg::kQaFlow, 100.0f);
  RunFor(qa, 60);
  EXPECT_NEAR(qa.m.q, 100.0f, 10.0f);

  SimState qm = InMode(kModeQm, 255);
  qm.m.p2 = 6.0f;
  SetHoldingFloat(qm, reg::kQmFlow, 80.0f);
  RunFor(qm, 60);
  EXPECT_LE(qm.m.q, 80.0f * 1.1f);
  // The lower bound rules out a regulator that meets the cap by shutting the line.
  EXPECT_GT(qm.m.q, 40.0f);
}

TEST(RegsimPlant, SvrlActualFollowsCalculatedAndValvesFollowIt) {
  SimState s = InMode(kModeStep, 0);
  s.m.svrl_calc = 200;
  RunFor(s, 0.5);
  EXPECT_GT(s.m.svrl_act, 0);
  // The actual value lags: at the 5 per step that the timer test sees, five steps give 25, and 200
  // needs 4 seconds.
  EXPECT_LT(s.m.svrl_act, 200);
  RunFor(s, 10);
  EXPECT_EQ(s.m.svrl_act, 200);
  EXPECT_EQ(s.m.valves, 0xC8);  // 128 + 64 + 8
  EXPECT_EQ(s.m.step_pct, 200 * 100 / 255);
}

TEST(RegsimPlant, ManualValvesSetSvrlByTheirWeights) {
  SimState s = InMode(kModeManual, 0);
  s.m.valves = 0;
  CommandValve(s, 1, true);
  CommandValve(s, 6, true);
  EXPECT_EQ(s.m.svrl_calc, 33);
  s.m.valves |= 0xC0;  // valves 7 and 8 open (no coil: by command only)
  SetHoldingRegister(s, reg::kWeight7, 10);
  RunFor(s, kStep);
  // Weight 7 is now 10 and valve 8 still counts 128, so the sum is 171.
  EXPECT_EQ(s.m.svrl_calc, 33 + 10 + 128);
  EXPECT_EQ(s.m.valves, 0xE1);  // the plant leaves the operator's valves alone
}

TEST(RegsimPlant, WeightsBeyondSixteenBitsGiveTheTopOfTheRegisterNotItsLowBits) {
  SimState s = InMode(kModeManual, 0);
  s.m.valves = 0xC0;  // valves 7 and 8
  SetHoldingRegister(s, reg::kWeight7, 40000);
  SetHoldingRegister(s, reg::kWeight8, 40000);
  RunFor(s, kStep);
  EXPECT_EQ(s.m.svrl_calc, 0xFFFF);  // 80000 clamped, not 80000 - 65536 = 14464
}

TEST(RegsimPlant, StepsStopAtTheEndsOfTheRange) {
  SimState s = InMode(kModeStep, 0);
  // One below 0 would wrap to 65535 in the 16-bit field.
  StepSvrl(s, false);
  EXPECT_EQ(s.m.svrl_calc, 0);
  s.m.svrl_calc = static_cast<std::uint16_t>(SvrlCapacity(s));
  StepSvrl(s, true);
  EXPECT_EQ(s.m.svrl_calc, 255);
  EXPECT_EQ(s.m.step_pct, 100);
}

TEST(RegsimPlant, ModeZeroHoldsStill) {
  SimState s = InMode(kModeRegulatorManual, 40);
  // 40 would be valves 4 and 6 (8 + 32), so a plant that derived the valves from SVRL would change
  // this value.
  s.m.valves = 0x11;
  s.m.p2 = 0.0f;  // far below every band
  RunFor(s, 10);
  EXPECT_EQ(s.m.svrl_calc, 40);
  EXPECT_EQ(s.m.valves, 0x11);
}

TEST(RegsimPlant, NoiseIsSmallAndRepeatsWithItsSeed) {
  SimState a = InMode(kModePa, 50), b = a, c = a, quiet = a;
  RunFor(a, 5, 1.0f, 7);
  RunFor(b, 5, 1.0f, 7);
  RunFor(c, 5, 1.0f, 8);
  RunFor(quiet, 5);
  EXPECT_EQ(a.m.p1, b.m.p1);
  EXPECT_EQ(a.m.p2, b.m.p2);
  EXPECT_NE(a.m.p1, c.m.p1);
  EXPECT_NEAR(a.m.p1, 12.0f, 0.05f);
  EXPECT_EQ(quiet.m.p1, 12.0f);
  EXPECT_EQ(quiet.m.tg, 15.0f);
}

TEST(RegsimPlant, SimulatorStepsThePlantOnItsTimerOnlyWhileItRuns) {
  SimSettings settings = regsim_test::QuietSettings();
  settings.plant_running = true;
  regsim_test::SimRig rig(settings);
  rig.Command("set mode 2");
  rig.Command("set svrl_calc 100");
  rig.Command("set svrl_act 0");
  EXPECT_EQ(rig.sim.NextDeadline(), 100000);
  // One microsecond short of the tenth step; a single jump of the clock has to make up all nine
  // steps before it.
  rig.Wait(999999);
  EXPECT_EQ(rig.Command("get svrl_act"), "ok svrl_act 45");  // 9 steps of 5
  rig.Wait(1);
  EXPECT_EQ(rig.Command("get svrl_act"), "ok svrl_act 50");
  EXPECT_EQ(rig.Command("plant off"), "ok plant off");
  // Time for fifty steps, enough to reach 100 if the plant still ran.
  rig.Wait(5000000);
  EXPECT_EQ(rig.Command("get svrl_act"), "ok svrl_act 50");
}

}  // namespace
}  // namespace regsim_test
