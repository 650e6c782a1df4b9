/*
 * Checks the rules that give a control its text colour, background and fill from the kind of
 * request, the control's index and the state of the device. One table of cases drives the work:
 * the first test compares each answer with its row, and the last reuses the same answers to
 * compare their keys pair by pair. Between them, a test fixes the order and the colours of the
 * fills. Small builder functions make the states, each changing only what its cases depend on.
 */
#include "panels/indicator_colours.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr Rgb kBlack{0, 0, 0}, kBlue{0, 0, 255}, kRed{255, 0, 0};
constexpr Rgb kGrey{212, 208, 200}, kGreen{0, 255, 0}, kWhite{255, 255, 255};

// The defaults describe a running session with address 1, all valve bits clear, no command pending
// and neither phase set. A row therefore names only what differs, and Get copies the values into
// the type the rules take.
struct State {
  std::uint8_t address = 1;
  bool session = true;
  std::uint8_t valves = 0;
  bool pending = false;
  std::uint8_t commanded = 0;
  bool errF = false;
  bool batF = false;
  IndicatorState Get() const {
    IndicatorState s;
    s.addressLabel = address;
    s.remoteSession = session;
    s.valveStateBits = valves;
    s.valveCommandPending = pending;
    s.commandedValveBit = commanded;
    s.failurePhase = errF;
    s.mainsPhase = batF;
    return s;
  }
};

// The valve bits and both phases are set on purpose: controls 50, 57, 66 and 67 must still come
// out grey, which shows that a missing session outranks them.
State NoSession() {
  State s;
  s.session = false;
  s.address = 0;
  s.valves = 0xFF;
  s.errF = true;
  s.batF = true;
  return s;
}
State Address(std::uint8_t value) {
  State s;
  s.address = value;
  return s;
}
// Bit 0 belongs to control 50 and bit 7 to control 57, so 0x81 switches on the first and the last.
// The commanded value is a mask of the same kind: 0x04 concerns control 52 only. While pending is
// true, a commanded valve that is off turns dark green and one that is on turns dark red; once
// pending is false, the mask has no effect.
State Valves(std::uint8_t bits, bool pending = false, std::uint8_t commanded = 0) {
  State s;
  s.valves = bits;
  s.pending = pending;
  s.commanded = commanded;
  return s;
}
// Control 66 follows errF alone, red when set and white when clear. Control 67 follows batF alone,
// white when set and green on dark green when clear.
State Phases(bool errF, bool batF) {
  State s;
  s.errF = errF;
  s.batF = batF;
  return s;
}

// When applies is false the three colours are placeholders that the test does not compare.
// Background and fill are separate because they can differ: control 67 with its phase clear has a
// green background and a dark green fill.
struct ColourCase {
  const char* what;
  ColourRequest request;
  int control;
  State state;
  bool applies;
  Rgb text;
  Rgb background;
  Fill fill;
};

constexpr ColourRequest kStatic = ColourRequest::Static;
constexpr ColourRequest kEdit = ColourRequest::Edit;

// Rows for the same control differ in as little of the state as possible, so a failing one points
// to the rule concerned. The request matters as well as the index: control 35 gets colours as Edit
// but none as Static.
const ColourCase kCases[] = {
    {"address, no session", kStatic, 0, Address(0), true, kBlack, kGrey, Fill::FaceGrey},
    {"address, session", kStatic, 0, Address(1), true, kBlue, kGrey, Fill::FaceGrey},
    {"address, no reply", kStatic, 0, Address(2), true, kRed, kGrey, Fill::FaceGrey},
    {"message line", kStatic, 65, NoSession(), true, kBlue, kGrey, Fill::FaceGrey},
    {"message line, session", kStatic, 65, State{}, true, kBlue, kGrey, Fill::FaceGrey},

    {"valve 1, no session", kStatic, 50, NoSession(), true, kBlack, kGrey, Fill::FaceGrey},
    {"valve 8, no session", kStatic, 57, NoSession(), true, kBlack, kGrey, Fill::FaceGrey},
    {"valve 1 of 81h: on", kStatic, 50, Valves(0x81), true, kBlack, kGreen, Fill::Green},
    {"valve 2 of 81h: off", kStatic, 51, Valves(0x81), true, kBlack, kRed, Fill::Red},
    {"valve 7 of 81h: off", kStatic, 56, Valves(0x81), true, kBlack, kRed, Fill::Red},
    {"valve 8 of 81h: on", kStatic, 57, Valves(0x81), true, kBlack, kGreen, Fill::Green},
    {"valve 3 off, being switched on", kStatic, 52, Valves(0x81, true, 0x04), true, kBlack,
     FillColour(Fill::DarkGreen), Fill::DarkGreen},
    {"valve 1 on, being switched off", kStatic, 50, Valves(0x81, true, 0x01), true, kBlack,
     FillColour(Fill::DarkRed), Fill::DarkRed},
    {"valve 2 beside a pending command", kStatic, 51, Valves(0x81, true, 0x04), true, kBlack, kRed,
     Fill::Red},
    {"valve 3 after its command ended", kStatic, 52, Valves(0x81, false, 0x04), true, kBlack, kRed,
     Fill::Red},

    {"failure, no session", kStatic, 66, NoSession(), true, kBlack, kGrey, Fill::FaceGrey},
    {"failure, phase set", kStatic, 66, Phases(true, false), true, kBlack, kRed, Fill::Red},
    {"failure, phase clear", kStatic, 66, Phases(false, true), true, kBlack, kWhite, Fill::White},
    {"mains, no session", kStatic, 67, NoSession(), true, kBlack, kGrey, Fill::FaceGrey},
    {"mains, phase set", kStatic, 67, Phases(false, true), true, kBlack, kWhite, Fill::White},
    {"mains, phase clear: green text background, dark green fill", kStatic, 67, Phases(true, false),
     true, kBlack, kGreen, Fill::DarkGreen},
    {"failure delay label", kStatic, 86, NoSession(), true, kBlack, kGrey, Fill::FaceGrey},

    {"label 84", kStatic, 84, State{}, false, {}, {}, Fill::FaceGrey},
    {"label 85", kStatic, 85, State{}, false, {}, {}, Fill::FaceGrey},
    {"P1 display", kStatic, 22, State{}, false, {}, {}, Fill::FaceGrey},
    {"disabled setpoint field asks as a static",
     kStatic,
     35,
     State{},
     false,
     {},
     {},
     Fill::FaceGrey},
    {"mains label", kStatic, 69, State{}, false, {}, {}, Fill::FaceGrey},

    {"setpoint field taking input", kEdit, 35, State{}, true, kBlack, kGrey, Fill::FaceGrey},
    {"parameter field", kEdit, 100, NoSession(), true, kBlack, kGrey, Fill::FaceGrey},
    {"filter field", kEdit, 141, State{}, true, kBlack, kGrey, Fill::FaceGrey},
    {"phone number", kEdit, 126, State{}, false, {}, {}, Fill::FaceGrey},
    {"modem list", kEdit, 127, State{}, false, {}, {}, Fill::FaceGrey},
    {"slave address", kEdit, 133, State{}, false, {}, {}, Fill::FaceGrey},
    {"not one of the controls", kEdit, -1, State{}, false, {}, {}, Fill::FaceGrey},
    {"not one of the controls", kStatic, -1, State{}, false, {}, {}, Fill::FaceGrey},
};

// Comparing texts makes a failure print the components, such as "255,0,0".
std::string Show(Rgb c) {
  return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

TEST(IndicatorColours, EveryRuleGivesItsTextBackgroundAndFill) {
  for (const ColourCase& c : kCases) {
    SCOPED_TRACE(c.what);
    const ColourAnswer answer = IndicatorColours(c.request, c.control, c.state.Get());
    // A wrong applies makes the colours meaningless, so this ends the whole test and the later
    // rows are not run.
    ASSERT_EQ(answer.applies, c.applies);
    if (!c.applies) continue;
    EXPECT_EQ(Show(answer.text), Show(c.text));
    EXPECT_EQ(Show(answer.background), Show(c.background));
    EXPECT_EQ(answer.fill, c.fill);
  }
}

TEST(IndicatorColours, TheSixFillsInTheirOrder) {
  // The position in this array is the numeric value of the Fill, so reordering the enumeration
  // fails here even if each colour is still right. Positions 3 and 4 are the dark red and the dark
  // green.
  const Rgb expected[kFillCount] = {kGrey, kRed, kGreen, {128, 0, 0}, {0, 128, 0}, kWhite};
  for (int i = 0; i < kFillCount; ++i) {
    EXPECT_EQ(Show(FillColour(static_cast<Fill>(i))), Show(expected[i])) << i;
  }
}

// Two answers share a key exactly when they paint alike.
TEST(IndicatorColours, ColourKeysAreEqualExactlyForEqualColours) {
  std::vector<ColourAnswer> answers;
  for (const ColourCase& c : kCases) {
    answers.push_back(IndicatorColours(c.request, c.control, c.state.Get()));
  }
  ColourAnswer defaults;  // not applying: whatever else it holds, the default colours
  // The red must not reach the key: this answer has to share its key with the table's other
  // answers that do not apply.
  defaults.text = kRed;
  answers.push_back(defaults);
  // Pairs each answer with all of them, itself included, so the keys are tested both ways: equal
  // colours may not differ in key and different colours may not collide. A switched-on valve and
  // control 67 with its phase clear, for instance, differ only in their fill.
  for (const ColourAnswer& a : answers) {
    for (const ColourAnswer& b : answers) {
      const bool alike =
          a.applies == b.applies &&
          (!a.applies || (a.text == b.text && a.background == b.background && a.fill == b.fill));
      EXPECT_EQ(ColourKey(a) == ColourKey(b), alike);
    }
  }
  // Zero thus stands for the default colours, and by the comparison above no answer in the table
  // that applies can have it.
  EXPECT_EQ(ColourKey(defaults), 0u);
}

}  // namespace
