// The simulator's replies, byte for byte, to every function it serves and
// the exception replies to what it does not.
#include <gtest/gtest.h>

#include "sim_rig.h"

namespace regsim_test {
namespace {

// Sends complete requests through SimRig::Exchange and compares the replies as hex text, checksum
// included. The table rows each run on a rig of their own, with setup commands first to give the
// state that the request reads. The later tests keep one rig over several requests and look at the
// state through text commands, because a reply alone does not prove that a write took effect.
struct ReplyCase {
  const char* name;
  std::vector<std::string> setup;  // commands before the request
  const char* request;
  const char* reply;
};

// Registers travel high byte first, and a float sends its low register first: 12.5 is 41480000h
// and appears as 00 00 41 48, 0.1 is 3DCCCCCDh and appears as CC CD 3D CC. The third byte of a
// read reply counts data bytes, so 18 registers (0012h) give 24h, or 36. An exception reply is the
// function with 80h added and a code: 01 for the function, 02 for the address, 03 for the value. A
// read of no register is therefore 03, while one that runs past the block is 02.
const ReplyCase kReplyCases[] = {
    {"RemoteConnect", {}, "01 04 00 20 00 01 30 00", "01 04 02 00 00 B9 30"},
    {"ReadMeasurements puts each value at its place",
     {"set p1 12.5", "set p2 2.5", "set tg -1.5", "set q 1", "set svrl_calc 300", "set svrl_act 12",
      "set step_pct 35", "set failure 5", "set valves 5", "set battery 0.1", "set mode 2"},
     "01 04 00 13 00 12 81 C2",
     "01 04 24 00 00 41 48 00 00 40 20 00 00 BF C0 00 00 3F 80 01 2C 00 0C 00 23 00 00 00 05 "
     "00 00 00 05 CC CD 3D CC 00 02 6D 13"},
    {"ReadRefs, the default setpoints",
     {},
     "01 03 00 25 00 12 D4 0C",
     "01 03 24 00 00 40 C0 00 00 40 A0 00 00 40 D0 00 00 40 90 00 00 43 16 00 00 40 D0 00 00 "
     "40 A0 00 00 40 80 00 00 43 48 91 43"},
    {"ReadParameters, the defaults and the filter switch",
     {},
     "01 03 00 37 00 13 B5 C9",
     "01 03 26 00 00 41 00 00 00 40 40 00 00 3F 00 00 00 41 48 00 00 3F 00 00 05 00 0A 00 1E "
     "00 19 00 10 00 0A 00 40 00 80 00 FF B5 37"},
    {"ReadFilterSettings",
     {},
     "01 03 00 4A 00 05 A4 1F",
     "01 03 0A 00 04 00 02 00 0A 00 00 41 80 9C 47"},
    {"ReadPowerStatus, mains lost",
     {"set mains 1"},
     "01 02 00 12 00 01 19 CF",
     "01 02 01 01 60 48"},
    {"WriteRegime echoes", {}, "01 06 00 24 00 05 09 C2", "01 06 00 24 00 05 09 C2"},
    {"WriteFilterSwitch echoes", {}, "01 06 00 49 00 00 58 1C", "01 06 00 49 00 00 58 1C"},
    {"SvrlStepUp echoes", {}, "01 05 00 09 FF 00 5C 38", "01 05 00 09 FF 00 5C 38"},
    {"WriteValve echoes", {}, "01 05 00 03 FF 00 7C 3A", "01 05 00 03 FF 00 7C 3A"},
    {"WritePaRefs gets start and quantity",
     {},
     "01 10 00 25 00 04 08 00 00 3F 80 00 00 40 20 0F 00",
     "01 10 00 25 00 04 D0 01"},
    {"read coils is an illegal function", {}, "01 01 00 01 00 01 AC 0A", "01 81 01 81 90"},
    {"function 11 (no fixed length) is an illegal function", {}, "01 0B 41 E7", "01 8B 01 87 30"},
    {"holding register outside the map", {}, "01 03 00 50 00 01 84 1B", "01 83 02 C0 F1"},
    {"input read running past the block", {}, "01 04 00 13 00 13 40 02", "01 84 02 C2 C1"},
    {"input read of no register", {}, "01 04 00 13 00 00 01 CF", "01 84 03 03 01"},
    {"coil value neither on nor off", {}, "01 05 00 01 12 34 91 7D", "01 85 03 02 91"},
    {"valve 7 has no coil", {}, "01 05 00 07 FF 00 3D FB", "01 85 02 C3 51"},
    {"mode 6 refused", {}, "01 06 00 24 00 06 49 C3", "01 86 03 02 61"},
    {"single register outside the map", {}, "01 06 00 4F 00 01 79 DD", "01 86 02 C3 A1"},
    {"multiple write with a wrong byte count",
     {},
     "01 10 00 25 00 02 02 00 00 A1 21",
     "01 90 03 0C 01"},
    {"multiple write past the map", {}, "01 10 00 4E 00 02 04 00 00 00 00 76 13", "01 90 02 CD C1"},
};

TEST(RegsimReplies, EachRequestGetsItsExactReply) {
  for (const ReplyCase& c : kReplyCases) {
    SCOPED_TRACE(c.name);
    // A new rig for every row keeps the write requests in the table from changing what another row
    // reads.
    SimRig rig;
    // A refused setup command ends the test here; otherwise the reply would be compared against a
    // state that was never set.
    for (const std::string& line : c.setup) ASSERT_EQ(rig.Command(line).substr(0, 2), "ok") << line;
    EXPECT_EQ(rig.Exchange(c.request), c.reply);
  }
}

TEST(RegsimReplies, WritesChangeWhatIsReadBack) {
  SimRig rig;
  rig.Exchange("01 10 00 25 00 04 08 00 00 3F 80 00 00 40 20 0F 00");  // PA 1.0 and 2.5
  rig.Exchange("01 06 00 24 00 05 09 C2");                             // mode QM
  // Five registers from 004Ah: 1, 2 and 3, then the float 1.0 with its low register first.
  rig.Exchange("01 10 00 4A 00 05 0A 00 01 00 02 00 03 00 00 3F 80 30 72");
  EXPECT_EQ(rig.Command("get pa_p2v"), "ok pa_p2v 1");
  EXPECT_EQ(rig.Command("get pa_p2n"), "ok pa_p2n 2.5");
  EXPECT_EQ(rig.Command("get mode"), "ok mode 5");
  EXPECT_EQ(rig.Exchange("01 03 00 4A 00 05 A4 1F"),
            "01 03 0A 00 01 00 02 00 03 00 00 3F 80 5E B6");
  // The mode shows in the last register of the measurement block too.
  EXPECT_EQ(rig.Exchange("01 03 00 24 00 01 C4 01").substr(0, 14), "01 03 02 00 05");
}

TEST(RegsimReplies, MultipleWriteWithOneRefusedValueWritesNothing) {
  SimRig rig;
  // Mode 9 in 0024h, then 1.0 in PA P2В: refused as a whole.
  EXPECT_EQ(rig.Exchange("01 10 00 24 00 03 06 00 09 00 00 3F 80 6A 6E"), "01 90 03 0C 01");
  // Both values are still the defaults. The 1.0 would be valid alone, so the second check shows
  // that one bad value holds back the good ones too.
  EXPECT_EQ(rig.Command("get mode"), "ok mode 3");
  EXPECT_EQ(rig.Command("get pa_p2v"), "ok pa_p2v 6");
}

TEST(RegsimReplies, ValveAndStepCoilsActOnlyInTheirModes) {
  SimRig rig;
  // The coil checks need a known start, so both values are put to 0 before anything is switched.
  ASSERT_EQ(rig.Command("set valves 0"), "ok valves 0");
  ASSERT_EQ(rig.Command("set svrl_calc 0"), "ok svrl_calc 0");
  rig.Exchange("01 05 00 01 FF 00 DD FA");  // valve 1 on, in PA: no effect
  // The state has to be read: the table above gets the same kind of echo for a valve write in the
  // default mode, where the coil does nothing.
  EXPECT_EQ(rig.Command("get valves"), "ok valves 0");

  rig.Exchange("01 06 00 24 00 01 08 01");  // РУ
  rig.Exchange("01 05 00 01 FF 00 DD FA");  // valve 1 on (weight 1)
  rig.Exchange("01 05 00 03 FF 00 7C 3A");  // valve 3 on (weight 4)
  // Valves 1 and 3 are bits 0 and 2, and their weights are 1 and 4, so the mask and SVRL both come
  // to 5.
  EXPECT_EQ(rig.Command("get valves"), "ok valves 5");
  EXPECT_EQ(rig.Command("get svrl_calc"), "ok svrl_calc 5");
  rig.Exchange("01 05 00 09 FF 00 5C 38");  // a step in РУ: no effect
  EXPECT_EQ(rig.Command("get svrl_calc"), "ok svrl_calc 5");

  rig.Exchange("01 06 00 24 00 02 48 00");  // ШУ
  rig.Exchange("01 05 00 09 FF 00 5C 38");
  rig.Exchange("01 05 00 09 FF 00 5C 38");
  // For this coil 0000 means a step down, not off. SVRL kept its 5 through the mode change, so the
  // three steps go 6, 7, 6.
  rig.Exchange("01 05 00 09 00 00 1D C8");
  EXPECT_EQ(rig.Command("get svrl_calc"), "ok svrl_calc 6");
  // 600 / 255 is cut to 2, not rounded.
  EXPECT_EQ(rig.Command("get step_pct"), "ok step_pct 2");  // 6 of 255
}

}  // namespace
}  // namespace regsim_test
