// The setpoint, parameter and confirmation replies, through the terminal's
// reply handlers as the poll thread calls them.
#include "panels/read_backs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "fakes/terminal_rig.h"
#include "link/frame_codec.h"
#include "screen/control_indices.h"
#include "screen/texts.h"

namespace {

// NaN and the infinities print as words, not decimal numbers, and the largest float prints 39
// digits before the point, so these values reach the ends of what a read-back can put into a
// field.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kMax = std::numeric_limits<float>::max();

// Every test starts with a session already open. The helpers build a reply as raw bytes, hand it
// to the terminal from a second thread and return when that thread has ended, so a test can look
// at the controls, stored texts and flags directly after the call.
struct ReadBackTest : ::testing::Test {
  void SetUp() override {
    rig.StartUp();
    rig.OpenSession();  // replies present only in their session over their link
  }
  // On a thread of its own, like the poll thread: a reply of the session
  // and link of now that carries `change`.
  void Reply(RequestKind kind, const std::vector<std::uint8_t>& bytes,
             std::uint32_t change = kNoChange) {
    ReplyOrigin origin = OriginOfNow(rig.queue, rig.link, kind);
    origin.change = change;
    std::thread poll([&] {
      HandOnReply(rig.terminal, kind, bytes.data(), static_cast<std::uint32_t>(bytes.size()),
                  origin);
    });
    // The lambda holds references to `origin` and to the arguments, so the thread must end before
    // this function returns. The join also means that the handler has finished its work, and the
    // checks need no waiting.
    poll.join();
  }
  void Refs(const float (&values)[9]) {
    std::vector<std::uint8_t> bytes(kRefsReplyLength, 0);
    // The data begins after three leading bytes, which stay zero here. Value k lies at 3 + 4k, so
    // the ninth float takes bytes 35 to 38. The order of the values is that of the fields 35 to
    // 43.
    for (std::size_t k = 0; k < 9; ++k) EncodeFloat(values[k], bytes.data() + 3 + 4 * k);
    Reply(RequestKind::ReadRefs, bytes);
  }
  // P2Max, P2Min, DeltaP, area, D; the eight 16-bit values; register 0049.
  void Parameters(const float (&floats)[5], const std::uint16_t (&words)[8], std::uint16_t filter) {
    std::vector<std::uint8_t> bytes(kParametersReplyLength, 0);
    for (std::size_t k = 0; k < 5; ++k) EncodeFloat(floats[k], bytes.data() + 3 + 4 * k);
    // The five floats fill bytes 3 to 22, the eight words bytes 23 to 38, and the filter register
    // follows at 39. A change to one block moves the offsets of all that come after it.
    for (std::size_t k = 0; k < 8; ++k) EncodeInt16(words[k], bytes.data() + 23 + 2 * k);
    EncodeInt16(filter, bytes.data() + 39);
    Reply(RequestKind::ReadParameters, bytes);
  }
  // Ordinary values for tests that look at something other than the numbers. The first word, 300,
  // is the one that appears as "00300" in the pressure period field.
  void DefaultParameters(std::uint16_t filter = 0x00FF) {
    Parameters({8.0f, 3.0f, 0.5f, 12.5f, 0.5f}, {300, 10, 30, 25, 6, 10, 64, 128}, filter);
  }
  void FilterSettings(std::uint16_t sequence, std::uint16_t time, std::uint16_t divisor,
                      float factor) {
    std::vector<std::uint8_t> bytes(kFilterSettingsReplyLength, 0);
    EncodeInt16(sequence, bytes.data() + 3);
    EncodeInt16(time, bytes.data() + 5);
    EncodeInt16(divisor, bytes.data() + 7);
    EncodeFloat(factor, bytes.data() + 9);
    Reply(RequestKind::ReadFilterSettings, bytes);
  }
  // The echo of a write that carries the change `change`.
  void Echo(RequestKind kind, std::uint32_t change, std::uint8_t byte5 = 0) {
    // All bytes but number 5, counted from zero, stay zero. The filter switch test puts the
    // confirmed switch value there; the other echoes leave it at zero and count by their kind and
    // change number.
    std::vector<std::uint8_t> bytes(kWriteEchoLength, 0);
    bytes[5] = byte5;
    Reply(kind, bytes, change);
  }
  // A change of the operator pending, as its command leaves it: its flag
  // set and its number drawn; the number its write carries.
  std::uint32_t Pend(SignalFlag& flag, std::atomic<std::uint32_t>& number) {
    flag.Set();
    return Changes().Begin(number);
  }
  PendingChangeNumbers& Changes() { return rig.terminal.PanelState().changes; }
  // The operator's text in a field, as a typed and stored value.
  void Operator(int field, const char* text) {
    // Control and stored text are set together and directly, without the terminal's entry
    // handlers. A later difference in either one therefore comes from the reply under test.
    rig.terminal.ReadBacks().fields.stored.Set(field, text);
    rig.controls.SetText(field, text);
  }
  std::string Stored(int field) { return rig.terminal.Stored().Get(field); }
  std::string Text(int field) { return rig.controls.Text(field); }

  TerminalRig rig;
};

// One reply carries all three setpoint groups, yet a group whose change is pending must keep what
// the operator typed, both on the screen and in the store. All eight combinations are run, because
// the groups must not influence one another.
TEST_F(ReadBackTest, ReadRefsRefreshesEveryGroupWhoseChangeIsNotPending) {
  const int fields[9] = {35, 36, 37, 38, 39, 40, 41, 42, 43};
  const char* readBack[9] = {"01.50", "02.50", "03.50", "04.50", "0250.0",
                             "06.50", "05.00", "04.00", "0200.0"};
  // Each typed text differs from the read-back of the same field, so a field that was wrongly
  // refreshed or wrongly kept shows up. They are entered again in every round, since the round
  // before has overwritten some of them.
  const char* typed[9] = {"11.11", "12.12", "13.13", "14.14", "1515.1",
                          "16.16", "17.17", "18.18", "1919.1"};
  for (int pending = 0; pending < 8; ++pending) {  // bit 0 PA, bit 1 QA, bit 2 QM
    SCOPED_TRACE(pending);
    for (int k = 0; k < 9; ++k) Operator(fields[k], typed[k]);
    SignalFlag* flags[3] = {&rig.signals.paRefCh, &rig.signals.qaRefCh, &rig.signals.qmRefCh};
    // With `pending` 5, binary 101, the PA and QM flags are set and the QA flag is cleared: fields
    // 37 to 39 take the read-back and the other six keep their typed text.
    for (int g = 0; g < 3; ++g) (pending >> g & 1) ? flags[g]->Set() : flags[g]->Reset();
    const int calls = rig.controls.CrossThreadCalls();
    Refs({1.5f, 2.5f, 3.5f, 4.5f, 250.0f, 6.5f, 5.0f, 4.0f, 200.0f});
    // The count must grow by exactly one in every round, however many groups are refreshed. A
    // handler that crossed to the screen's thread field by field would let the operator act
    // between two fields of one reply.
    EXPECT_EQ(rig.controls.CrossThreadCalls(), calls + 1) << "one step per reply";
    for (int k = 0; k < 9; ++k) {
      // Fields 35 and 36 belong to PA, 37 to 39 to QA and 40 to 43 to QM, which gives the index
      // limits 2 and 5.
      const int group = k < 2 ? 0 : k < 5 ? 1 : 2;
      const char* expected = (pending >> group & 1) ? typed[k] : readBack[k];
      EXPECT_EQ(Text(fields[k]), expected) << fields[k];
      EXPECT_EQ(Stored(fields[k]), expected) << fields[k];
    }
  }
}

// What the controller reports is what the field shows and stores: the masks
// govern typing only. A text that is no number is shown and empties the
// StoredText (no send may carry a value the field does not show); leaving
// the field shows it again.
TEST_F(ReadBackTest, ReadBacksAreShownWholeAndDecimalNumbersStoredWhole) {
  // The widths in the patterns are minimums that include the sign: -1.5 fills "%05.2f" exactly as
  // "-1.50", while 12345.6 runs past it as "12345.60" and must not be cut. The last column is
  // false where the text is no decimal number.
  const struct {
    float value;
    const char* pressure;  // field 35, "%05.2f"
    const char* flow;      // field 39, "%06.1f"
    bool stored;
  } cases[] = {
      {1.5f, "01.50", "0001.5", true},
      {123.45f, "123.45", "0123.4", true},  // 123.4499969...
      {-1.5f, "-1.50", "-001.5", true},
      {12345.6f, "12345.60", "12345.6", true},
      {kMax, "340282346638528859811704183484516925440.00",
       "340282346638528859811704183484516925440.0", true},
      {-kMax, "-340282346638528859811704183484516925440.00",
       "-340282346638528859811704183484516925440.0", true},
      {kNaN, "nan", "nan", false},
      {kInf, "inf", "inf", false},
      {-kInf, "-inf", "-inf", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pressure);
    // Both fields start with a valid stored text. For "nan" and "inf" the store must then be
    // emptied by the reply; had it been empty from the start, a handler that left the old value
    // standing would pass unnoticed.
    Operator(35, "07.00");
    Operator(39, "0100.0");
    // The value is placed first and fifth, which are fields 35 and 39, so a single reply tests the
    // pattern with two decimals and the one with one.
    Refs({c.value, 0, 0, 0, c.value, 0, 0, 0, 0});
    EXPECT_EQ(Text(35), c.pressure);
    EXPECT_EQ(Text(39), c.flow);
    EXPECT_EQ(Stored(35), c.stored ? c.pressure : "");
    EXPECT_EQ(Stored(39), c.stored ? c.flow : "");
    // Leaving the field shows the read-back again, whole.
    rig.terminal.OnFieldKillFocus(35);
    EXPECT_EQ(Text(35), c.pressure);
  }
  // A reply that comes once the link is closed shows and stores nothing.
  Operator(35, "07.00");
  // Only the connect flag changes; the reply is built and handed on as before. "07.00" must remain
  // both in the control and in the store.
  rig.signals.connect.Reset();
  Refs({2.5f, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(Text(35), "07.00");
  EXPECT_EQ(Stored(35), "07.00");
}

TEST_F(ReadBackTest, ParameterAndFilterFieldsTakeTheWidthsOfTheirPatterns) {
  // The third word is 65535, the largest 16-bit value, and must appear as "65535": the registers
  // are shown unsigned, not as -1.
  Parameters({8.0f, 3.0f, 0.5f, 12.5f, 0.5f}, {300, 10, 65535, 25, 6, 16, 64, 128}, 0);
  // The factor 12.25 has a fraction, but none of the four filter texts expected below has a
  // decimal point; the factor's field shows a whole number padded with zeros.
  FilterSettings(4, 12, 10, 12.25f);
  const struct {
    int field;
    const char* text;
  } cases[] = {
      {104, "08.00"}, {105, "03.00"},  {103, "00.50"}, {106, "00012.50"},
      {108, "0.50"},  {100, "00300"},  {101, "00010"}, {102, "65535"},
      {107, "025"},   {109, "06"},     {110, "16"},    {111, "064"},
      {112, "128"},   {137, "04"},     {139, "12"},  // wider than its width of 1, taken whole
      {141, "10"},    {135, "000012"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Text(c.field), c.text) << c.field;
    EXPECT_EQ(Stored(c.field), c.text) << c.field;
  }
}

// The button offers the opposite of the state reported: a controller that reports 0 gets the "on"
// text and 0xFF as the next value to write, any other low byte gets the "off" text and 0x00. Text
// and next value must change together, or a press would send something else than the button says.
TEST_F(ReadBackTest, TheFilterSwitchNamesWhatTheNextPressDoes) {
  const struct {
    RequestKind kind;
    std::uint16_t value;  // register 0049, or the echo's byte 5
    const char* text;
    std::uint8_t next;
  } cases[] = {
      {RequestKind::ReadParameters, 0x0000, texts::kFilterSwitchOn, 0xFF},
      {RequestKind::ReadParameters, 0x00FF, texts::kFilterSwitchOff, 0x00},
      {RequestKind::ReadParameters, 0x0100, texts::kFilterSwitchOn, 0xFF},  // low byte 0
      {RequestKind::ReadParameters, 0x0001, texts::kFilterSwitchOff, 0x00},
      {RequestKind::WriteFilterSwitch, 0x00, texts::kFilterSwitchOn, 0xFF},
      {RequestKind::WriteFilterSwitch, 0xFF, texts::kFilterSwitchOff, 0x00},
  };
  // Until a first reply tells the state, the button has its plain caption and a press would send
  // 0xFF.
  EXPECT_EQ(rig.terminal.PanelState().filterSwitchValue.load(), 0xFF);
  EXPECT_EQ(Text(ctl::kFilterButton), "Фильтр");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    if (c.kind == RequestKind::ReadParameters) {
      // A parameters read clears this flag, as the next test checks, so it is set again for each
      // row. With the flag set the read fills the fields and the button but leaves the panel
      // closed.
      rig.terminal.Shared().sessionStartRead.store(true);
      DefaultParameters(c.value);
    } else {
      Echo(c.kind, Changes().Next(), static_cast<std::uint8_t>(c.value));
    }
    EXPECT_EQ(Text(ctl::kFilterButton), c.text);
    EXPECT_EQ(rig.terminal.PanelState().filterSwitchValue.load(), c.next);
  }
  EXPECT_STREQ(texts::kFilterSwitchOn, "Фильтр (I)");  // Latin I, digit zero
  EXPECT_STREQ(texts::kFilterSwitchOff, "Фильтр (0)");
}

TEST_F(ReadBackTest, ThePanelOpensOnlyOnAReadOutsideTheSessionStartAndTeardownClosesIt) {
  // The flag marks the read that belongs to the start of a session. That one reply uses it up: the
  // fields are filled, the panel stays hidden, and the next identical reply opens it.
  rig.terminal.Shared().sessionStartRead.store(true);
  DefaultParameters();
  EXPECT_FALSE(rig.terminal.Shared().sessionStartRead.load());
  EXPECT_FALSE(rig.controls.Visible(ctl::kFirstParametersPanel)) << "filled, not opened";
  EXPECT_EQ(Text(ctl::kPressurePeriodField), "00300");

  // Entries of the session start and of the first read would otherwise stand in the log that is
  // taken after the second read.
  rig.controls.ClearLog();
  DefaultParameters();
  const std::vector<std::string> log = rig.controls.Log();
  // The switch of the view must be the last eight steps, after the fields have been filled, so the
  // panel appears with its new values. The subtraction needs a log of at least eight entries.
  const std::vector<std::string> panelSwitch(log.end() - 8, log.end());
  EXPECT_EQ(panelSwitch,
            (std::vector<std::string>{"show 37..43 off", "show 46..49 off", "show 58..64 off",
                                      "show 66..66 off", "show 67..67 off", "show 72..77 off",
                                      "show 78..116 on", "show 134..141 on"}));
  // The log shows the order of the steps, this loop the state they leave. Controls in neither
  // range are not judged here; 35 and 44 are checked below as examples that stay visible.
  for (int i = 0; i < kControlCount; ++i) {
    const bool covered = (i >= 37 && i <= 43) || (i >= 46 && i <= 49) || (i >= 58 && i <= 64) ||
                         i == 66 || i == 67 || (i >= 72 && i <= 77);
    const bool panel = (i >= 78 && i <= 116) || (i >= 134 && i <= 141);
    if (covered) EXPECT_FALSE(rig.controls.Visible(i)) << i;
    if (panel) EXPECT_TRUE(rig.controls.Visible(i)) << i;
  }
  EXPECT_TRUE(rig.controls.Visible(35));
  EXPECT_TRUE(rig.controls.Visible(44));

  // A teardown with the panel open brings the main view back.
  rig.terminal.LinkFailedOn(rig.link.Generation());
  for (int i = 0; i < kControlCount; ++i) {
    // After the teardown the parameters button is hidden along with the panel, and everything else
    // is visible again, including the controls the open panel had covered.
    const bool hidden = i == ctl::kParametersButton || i >= ctl::kFirstParametersPanel;
    EXPECT_EQ(rig.controls.Visible(i), !hidden) << i;
  }
}

// Each echo may end only what it confirms. Every round therefore starts with all five changes
// pending, and both the flags that must fall and those that must stand are checked.
TEST_F(ReadBackTest, ConfirmationsEndTheirPendingChanges) {
  const struct {
    RequestKind kind;
    std::vector<SignalFlag*> reset;
    std::vector<int> disabled;  // the "Ввести" of each edit it ends
  } cases[] = {
      {RequestKind::WritePaRefs, {&rig.signals.paRefCh}, {ctl::kPaEnterButton}},
      {RequestKind::WriteQaRefs, {&rig.signals.qaRefCh}, {ctl::kQaEnterButton}},
      {RequestKind::WriteQmRefs, {&rig.signals.qmRefCh}, {ctl::kQmEnterButton}},
      // The edits it ends end as if sent: their "Ввести" too.
      {RequestKind::WriteRegime,
       {&rig.signals.regimeCh, &rig.signals.paRefCh, &rig.signals.qaRefCh, &rig.signals.qmRefCh},
       {ctl::kPaEnterButton, ctl::kQaEnterButton, ctl::kQmEnterButton}},
      {RequestKind::WriteValve, {&rig.signals.valveCh}, {}},
      {RequestKind::SvrlStepUp, {}, {}},
      {RequestKind::SvrlStepDown, {}, {}},
  };
  SignalFlag* pending[5] = {&rig.signals.paRefCh, &rig.signals.qaRefCh, &rig.signals.qmRefCh,
                            &rig.signals.regimeCh, &rig.signals.valveCh};
  // The braced list in the loop is evaluated from left to right, so PA, QA and QM draw their
  // numbers before the mode change does. The mode change's row rests on that order: it ends
  // setpoint edits that were begun before it.
  PendingChangeNumbers& numbers = Changes();
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    // Every change pending, the setpoint edits opened before the mode change.
    const std::uint32_t changes[5] = {
        Pend(rig.signals.paRefCh, numbers.pa), Pend(rig.signals.qaRefCh, numbers.qa),
        Pend(rig.signals.qmRefCh, numbers.qm), Pend(rig.signals.regimeCh, numbers.regime),
        Pend(rig.signals.valveCh, numbers.valve)};
    // Drawn after the five others, this number belongs to none of them. The echo of a step up or
    // down carries it and must leave all five flags set.
    const std::uint32_t step = numbers.Next();
    // The index of the change the echo confirms, in the order of `changes`; -1 means a step, which
    // has no pending flag here.
    const int write = c.kind == RequestKind::WritePaRefs   ? 0
                      : c.kind == RequestKind::WriteQaRefs ? 1
                      : c.kind == RequestKind::WriteQmRefs ? 2
                      : c.kind == RequestKind::WriteRegime ? 3
                      : c.kind == RequestKind::WriteValve  ? 4
                                                           : -1;
    // All buttons of the range are enabled first, so any that is disabled afterwards was disabled
    // by the echo. The range also holds buttons that no row may disable.
    rig.controls.EnableRange(ctl::kPaChangeButton, ctl::kQmEnterButton, true);
    Echo(c.kind, write < 0 ? step : changes[write]);
    for (SignalFlag* flag : pending) {
      const bool reset = std::find(c.reset.begin(), c.reset.end(), flag) != c.reset.end();
      EXPECT_EQ(flag->IsSet(), !reset);
    }
    for (int button = ctl::kPaChangeButton; button <= ctl::kQmEnterButton; ++button) {
      const bool disabled =
          std::find(c.disabled.begin(), c.disabled.end(), button) != c.disabled.end();
      EXPECT_EQ(rig.controls.Enabled(button), !disabled) << button;
    }
  }

  // A confirmed mode change while QA is edited: the edit ends as if sent
  // (its fields and "Ввести" disabled), and the next ReadRefs refills QA.
  Operator(37, "09.99");
  // The QA edit draws its number before the mode change below draws its own, as when an operator
  // is still typing while the mode is confirmed.
  Pend(rig.signals.qaRefCh, numbers.qa);
  rig.controls.EnableRange(ctl::kQaUpperField, ctl::kQaFlowField, true);
  rig.controls.Enable(ctl::kQaEnterButton, true);
  Echo(RequestKind::WriteRegime, Pend(rig.signals.regimeCh, numbers.regime));
  EXPECT_FALSE(rig.controls.Enabled(ctl::kQaEnterButton));
  for (int field = ctl::kQaUpperField; field <= ctl::kQaFlowField; ++field) {
    EXPECT_FALSE(rig.controls.Enabled(field)) << field;
  }
  // With the QA flag ended, the third and fifth values reach fields 37 and 39, and "09.99" is
  // gone. Had the flag stayed set, the typed text would have been kept.
  Refs({1, 2, 3, 4, 5, 6, 7, 8, 9});
  EXPECT_EQ(Text(37), "03.00");
  EXPECT_EQ(Text(39), "0005.0");
}

// The box announces a pair: the echo of the parameters write prepares it and the echo of the
// filter settings completes it. Filter settings alone give none, two parameters echoes in a row
// count once, and a second filter echo finds nothing left to complete.
TEST_F(ReadBackTest, OneBoxPerCompletedParametersWrite) {
  const struct {
    std::vector<RequestKind> echoes;
    int boxes;
  } cases[] = {
      {{RequestKind::WriteParameters, RequestKind::WriteFilterSettings}, 1},
      {{RequestKind::WriteFilterSettings}, 0},
      {{RequestKind::WriteParameters, RequestKind::WriteParameters,
        RequestKind::WriteFilterSettings, RequestKind::WriteFilterSettings},
       1},
      {{RequestKind::WriteParameters, RequestKind::WriteFilterSettings,
        RequestKind::WriteParameters, RequestKind::WriteFilterSettings},
       2},
      {{RequestKind::WriteParameters}, 0},
  };
  for (const auto& c : cases) {
    // Each row has a rig of its own, because boxes already shown and a half-completed pair would
    // carry over into the next row.
    TerminalRig fresh;
    fresh.StartUp();
    fresh.OpenSession();
    for (RequestKind kind : c.echoes) {
      const std::uint8_t echo[kWriteEchoLength] = {};
      std::thread poll([&] { fresh.HandReply(kind, echo, sizeof echo); });
      poll.join();
    }
    EXPECT_TRUE(fresh.controls.MessageBoxes().empty()) << "shown in the reply's step";
    // Four ticks are more than the largest expected count of two, so a box too many would appear
    // as well and fail the count.
    for (int tick = 0; tick < 4; ++tick) fresh.terminal.OnTimerTick();  // one box a tick
    const std::vector<FakeMessageBox> boxes = fresh.controls.MessageBoxes();
    ASSERT_EQ(static_cast<int>(boxes.size()), c.boxes);
    for (const FakeMessageBox& box : boxes) {
      EXPECT_EQ(box.title, "Информация");
      EXPECT_EQ(box.text, "Установка выполнена.");
      EXPECT_EQ(box.kind, MessageBoxKind::Information);
    }
  }
}

TEST_F(ReadBackTest, RepliesOfTheWrongLengthChangeNothing) {
  rig.controls.ClearLog();
  // Eight bytes of 0x41 would decode to visible non-zero values, so a handler that read them in
  // spite of the length would leave a trace in the log.
  const std::vector<std::uint8_t> shortReply(8, 0x41);
  for (RequestKind kind :
       {RequestKind::ReadRefs, RequestKind::ReadParameters, RequestKind::ReadFilterSettings}) {
    Reply(kind, shortReply);
  }
  // Seven bytes still include byte 5, where the switch value stands, so only a check of the whole
  // length can turn this echo away.
  Reply(RequestKind::WriteFilterSwitch, std::vector<std::uint8_t>(7, 0));
  EXPECT_TRUE(rig.controls.Log().empty());
}

}  // namespace
