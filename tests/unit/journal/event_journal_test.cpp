// The event journal of a scripted session through the real terminal: the
// link, the session, the controller's mode, failures and mains, the
// operator's commands with their echoes, a command lost at a teardown and a
// read-back that is not a number; and what goes to the daily file.
#include "journal/event_journal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fakes/terminal_rig.h"
#include "fakes/virtual_clock.h"
#include "link/frame_codec.h"
#include "link/measurement_replies.h"
#include "link/poll_thread.h"
#include "link/setpoint_replies.h"
#include "screen/control_indices.h"

namespace {

using K = RequestKind;

// Each event a second after the one before.
constexpr WallTime kFirstStamp{1797606001000, 180};
constexpr std::uint32_t kStampStepMs = 1000;

class CollectedOutput final : public JournalOutput {
 public:
  void Post(const JournalEvent& event) override { posted.push_back(event); }
  std::vector<JournalEvent> posted;
};

using Row = std::pair<std::string, std::string>;

// Reduces events to their kind name and text. Time, record name and site are left out, so the
// expected rows need no time stamps.
std::vector<Row> RowsOf(const std::vector<JournalEvent>& events) {
  std::vector<Row> rows;
  for (const JournalEvent& event : events)
    rows.emplace_back(JournalKindName(event.kind), event.text);
  return rows;
}

// Members are built in the order of declaration: the journal takes the clock and the output, so
// both must stay above it. The constructor's body runs after all of them, which is why it can
// already hand the journal to the terminal.
struct JournalRig {
  JournalRig() {
    rig.StartUp();
    rig.terminal.Address().Set("01");
    rig.terminal.SetJournal(journal);
  }
  // Runs one step on a thread of its own and joins it before returning. The step thus really runs
  // off the test's thread, as the poll thread's work does, yet the script stays strictly in order
  // and what the step captures by reference outlives it.
  void OnPollThread(const std::function<void()>& step) {
    std::thread poll(step);
    poll.join();
  }
  // A reply of a read queued now, in the session of now.
  ReplyOrigin Now() const {
    // The session is read at the moment of the call, so a test that needs a late reply must keep
    // this value from before the session's end. A read belongs to no operator's command, hence
    // kNoChange.
    return {rig.link.Generation(), rig.queue.session.Current(), kNoChange};
  }
  void Hand(K kind, const std::uint8_t* reply, std::uint32_t length, const ReplyOrigin& origin) {
    OnPollThread([&] { HandOnReply(rig.terminal, kind, reply, length, origin); });
  }
  void Measure(std::uint8_t mode, std::uint8_t failure) { Measure(mode, failure, Now()); }
  // Only the header and two bytes are filled, the rest stays zero. The 36 data bytes begin at
  // index 3, so the mode at 38 is the last of them and the failure code at 28 lies inside.
  void Measure(std::uint8_t mode, std::uint8_t failure, const ReplyOrigin& origin) {
    std::uint8_t reply[kMeasurementsReplyLength] = {0x01, 0x04, 36};
    reply[28] = failure;
    reply[38] = mode;
    Hand(K::ReadMeasurements, reply, sizeof reply, origin);
  }
  void Power(std::uint8_t input) {
    const std::uint8_t reply[kPowerStatusReplyLength] = {0x01, 0x02, 1, input, 0, 0};
    Hand(K::ReadPowerStatus, reply, sizeof reply, Now());
  }
  // The queued requests up to the first of `kind`, taken as the poll thread
  // takes them; the origin of that one.
  ReplyOrigin Take(K kind) {
    // Requests of other kinds on the way are taken and completed too, so they are gone afterwards.
    // A test that needs several commands must take them in the order they were queued.
    for (;;) {
      TakenRequest taken{};
      bool any;
      {
        // The queue lock covers the taking alone and is released before the checks and the
        // completion below.
        QueueLockGuard guard(rig.queueLock);
        any = TakeNextRequest(rig.queue, taken);
      }
      // EXPECT and a plain return stand here because a gtest ASSERT works only in functions
      // returning void. The empty origin ends the loop, which would otherwise spin on an empty
      // queue.
      EXPECT_TRUE(any) << "no " << RequestKindName(kind) << " queued";
      if (!any) return {};
      CompleteRequest(rig.queue, taken);
      if (taken.request.kind == kind) {
        // Session and change come from the request itself, not from the present state, so a
        // request queued before a session's end keeps its old session even when it is taken later.
        // Only the link's generation is that of now.
        return {rig.link.Generation(), taken.request.session, taken.request.change};
      }
    }
  }
  void Echo(K kind, const ReplyOrigin& origin) {
    // Only the first two bytes are given and the rest are zero; what ties the echo to its command
    // is the origin handed over with it.
    const std::uint8_t echo[kWriteEchoLength] = {0x01, 0x06};
    Hand(kind, echo, sizeof echo, origin);
  }
  void Echo(K kind) { Echo(kind, Take(kind)); }
  // The record carries no request or reply bytes, only the kind, the outcome and the origin.
  // Without an origin argument the attempt names no particular command.
  void Attempt(K kind, AttemptOutcome outcome, const ReplyOrigin& origin = {}) {
    const AttemptRecord record{kind, outcome, nullptr, 0, nullptr, 0, origin};
    OnPollThread([&] { rig.terminal.AttemptEnded(record); });
  }

  TerminalRig rig;
  VirtualClock clock{kFirstStamp, kStampStepMs};
  CollectedOutput output;
  Journal journal{clock, &output};
};

TEST(EventJournal, AScriptedSessionGivesItsEventsInOrder) {
  JournalRig j;
  TerminalRig& rig = j.rig;
  // The link opens with the OK button, but the session starts only with the reply to
  // RemoteConnect. That gives the first two rows, which later tests skip by asking for events
  // since 2.
  rig.terminal.OnButtonClicked(ctl::kConnectButton);
  rig.controls.SelectListEntry(ctl::kDeviceList, 0);
  rig.terminal.OnDeviceListChanged();
  rig.terminal.OnButtonClicked(ctl::kOkButton);
  j.OnPollThread([&] { rig.HandReply(K::RemoteConnect, nullptr, 0); });
  rig.TakeQueuedKinds();

  // Seven replies give six rows, because only changes are journaled. The repeated mode 3 and the
  // repeated mains input 1 add nothing, while the reply with mode 4 and failure 5 adds two rows.
  // The next one, with failure 0, is journaled as the end of code 5, so the old code has to be
  // remembered.
  j.Measure(3, 0);
  j.Measure(3, 0);
  j.Measure(4, 5);
  j.Measure(4, 0);
  j.Power(1);
  j.Power(1);
  j.Power(0);

  // A read-back of the setpoints with a value that is no number.
  std::uint8_t refs[kRefsReplyLength] = {0x01, 0x03, 36};
  // Value i lies at offset 3 + 4 * i, so the ninth begins at 35 and ends at 38, which fills the 36
  // data bytes. All nine are valid at first, then the first is overwritten with NaN; the one
  // readback row expected below therefore belongs to that value alone.
  for (int i = 0; i < 9; ++i) EncodeFloat(1.5f, refs + 3 + 4 * i);
  EncodeFloat(std::numeric_limits<float>::quiet_NaN(), refs + 3);
  j.OnPollThread([&] { rig.HandReply(K::ReadRefs, refs, sizeof refs); });

  // The operator's mode command and its echo.
  rig.terminal.OnButtonClicked(ctl::kQaModeButton);
  // The answered attempt and the echo together leave a single confirmed row. The echo alone is
  // enough for it, as the tests below that send no attempt record show.
  j.Attempt(K::WriteRegime, AttemptOutcome::Answered);
  j.Echo(K::WriteRegime);
  // A step of Svrl that the controller never answers: five attempts, then
  // the poll thread releases the link and tears it down.
  rig.terminal.OnButtonClicked(ctl::kStepUpButton);
  // The failed attempts add no rows of their own: however many there are, the command shows as
  // unconfirmed once, ahead of the session's end.
  for (int i = 0; i < kAttemptsPerRequest; ++i) j.Attempt(K::SvrlStepUp, AttemptOutcome::Short);
  // Read before the release, because both the release and the failure notice must name the link
  // that failed and not one opened since.
  const std::uint32_t generation = rig.link.Generation();
  j.OnPollThread([&] {
    // A failed ASSERT leaves only this lambda: the failure notice would be skipped, but the test
    // itself would go on to its comparisons.
    ASSERT_TRUE(rig.link.ReleaseIf(generation));
    rig.terminal.LinkFailedOn(generation);
  });
  rig.terminal.OnTimerTick();  // the session's end is noticed once only

  const std::vector<Row> expected = {
      {"link", "Канал открыт: COM1, 9600 бод"},
      {"session", "Сеанс начат: адрес 01"},
      {"mode", "Режим контроллера: Конт. P (код 3)"},
      {"mode", "Режим контроллера: Конт. Q (код 4)"},
      {"failure", "Отказ: код 5"},
      {"failure", "Отказ снят (был код 5)"},
      {"mains", "Сеть пропала"},
      {"mains", "Сеть восстановлена"},
      {"readback", "Считано не число: PA P2В = \"nan\""},
      {"command", "Режим: QA (код 4)"},
      {"confirmed", "Подтверждено: Режим: QA (код 4)"},
      {"command", "Svrl: шаг вверх"},
      {"unconfirmed", "Не подтверждено: Svrl: шаг вверх"},
      {"session", "Сеанс окончен: связь потеряна"},
      {"link", "Канал закрыт: запрос без ответа"},
  };
  std::vector<JournalEvent> shown;
  // CopySince returns the number of the latest event. It equals the count of rows here because the
  // numbering began with this journal and nothing has been pushed out yet.
  EXPECT_EQ(j.journal.CopySince(0, &shown), expected.size());
  EXPECT_EQ(RowsOf(shown), expected);
  // The output must have got the same events in the same order as the window's copy.
  EXPECT_EQ(RowsOf(j.output.posted), expected);
}

TEST(EventJournal, AFailureNamesItsMeaningBesideTheCodeWhereOneIsKnown) {
  class Meanings final : public FailureMeanings {
   public:
    // The result is a reference, so both strings are members that live as long as the object. An
    // empty one stands for a code without a known meaning, and the journal then writes the code
    // without brackets.
    const std::string& Meaning(std::uint8_t code) const override {
      return code == 5 ? sensor_ : none_;
    }

   private:
    const std::string sensor_ = "Отказ датчика P2";
    const std::string none_;
  } meanings;
  JournalRig j;
  TerminalRig& rig = j.rig;
  // The journal keeps a pointer to the meanings; they are declared before the rig and so outlive
  // it.
  j.journal.SetFailureMeanings(&meanings);
  rig.terminal.OnButtonClicked(ctl::kConnectButton);
  rig.controls.SelectListEntry(ctl::kDeviceList, 0);
  rig.terminal.OnDeviceListChanged();
  rig.terminal.OnButtonClicked(ctl::kOkButton);
  j.OnPollThread([&] { rig.HandReply(K::RemoteConnect, nullptr, 0); });
  // A change straight from one failure to another journals two rows, the end of the old code and
  // then the new one. The codes 5, 7, 5, 0 thus give three failures and three ends, six rows in
  // all; the mode stays at 3 so that it adds only its first row.
  for (std::uint8_t failure : {5, 7, 5, 0}) j.Measure(3, failure);

  std::vector<JournalEvent> shown;
  j.journal.CopySince(0, &shown);
  std::vector<Row> failures;
  // The link, session and mode rows are left out, so this test depends on the failure texts alone.
  for (const Row& row : RowsOf(shown)) {
    if (row.first == "failure") failures.push_back(row);
  }
  EXPECT_EQ(failures, (std::vector<Row>{
                          {"failure", "Отказ: код 5 (Отказ датчика P2)"},
                          {"failure", "Отказ снят (был код 5: Отказ датчика P2)"},
                          {"failure", "Отказ: код 7"},
                          {"failure", "Отказ снят (был код 7)"},
                          {"failure", "Отказ: код 5 (Отказ датчика P2)"},
                          {"failure", "Отказ снят (был код 5: Отказ датчика P2)"},
                      }));
}

TEST(EventJournal, CommandsCarryTheirValuesAndADisconnectDiscardsTheUnanswered) {
  JournalRig j;
  TerminalRig& rig = j.rig;
  rig.terminal.OnButtonClicked(ctl::kConnectButton);
  rig.controls.SelectListEntry(ctl::kDeviceList, 0);
  rig.terminal.OnDeviceListChanged();
  rig.terminal.OnButtonClicked(ctl::kOkButton);
  j.OnPollThread([&] { rig.HandReply(K::RemoteConnect, nullptr, 0); });
  rig.TakeQueuedKinds();
  std::uint8_t refs[kRefsReplyLength] = {0x01, 0x03, 36};
  // In the order of the reply: the first two are the PA setpoints, which come back below as 05.00
  // and 03.00 in the form of their fields.
  const float values[9] = {5.0f, 3.0f, 4.5f, 2.5f, 120.0f, 6.0f, 1.0f, 2.0f, 80.5f};
  for (int i = 0; i < 9; ++i) EncodeFloat(values[i], refs + 3 + 4 * i);
  j.OnPollThread([&] { rig.HandReply(K::ReadRefs, refs, sizeof refs); });

  // The PA values are entered without an edit, so each equals its read-back and the text shows one
  // value instead of an old and a new one. The valve label is the first one plus 2, hence valve 3.
  rig.terminal.OnButtonClicked(ctl::kPaChangeButton);
  rig.terminal.OnButtonClicked(ctl::kPaEnterButton);
  rig.terminal.OnButtonClicked(ctl::kFirstValveLabel + 2);
  rig.terminal.OnButtonClicked(ctl::kStepDownButton);
  // Takes the queue only as far as the PA write. The valve command and the step down stay queued
  // behind it for the lines below.
  j.Echo(K::WritePaRefs);
  // The origin names this very valve command. The step down is never taken, so it is the
  // disconnect that leaves it unconfirmed, before the session's own end is journaled.
  j.Attempt(K::WriteValve, AttemptOutcome::Discarded,
            j.Take(K::WriteValve));                   // a reset while it was served
  rig.terminal.OnButtonClicked(ctl::kConnectButton);  // the operator's disconnect

  std::vector<JournalEvent> shown;
  j.journal.CopySince(2, &shown);
  const std::vector<Row> expected = {
      {"command", "Уставки: PA P2В: 05.00; PA P2Н: 03.00"},
      {"command", "Клапан 3: открыть"},
      {"command", "Svrl: шаг вниз"},
      {"confirmed", "Подтверждено: Уставки: PA P2В: 05.00; PA P2Н: 03.00"},
      {"unconfirmed", "Не подтверждено: Клапан 3: открыть"},
      {"unconfirmed", "Не подтверждено: Svrl: шаг вниз"},
      {"session", "Сеанс окончен: по команде оператора"},
      {"link", "Канал закрыт: по команде оператора"},
  };
  EXPECT_EQ(RowsOf(shown), expected);
}

// A mode command of a session that ended before it was sent, and the same
// kind sent and echoed in the next session: the echo confirms its own
// command, the dropped one is unconfirmed when it is dropped, with the
// reason; a late measurement of the ended session journals nothing.
TEST(EventJournal, AnEchoConfirmsTheCommandOfItsChangeAcrossASessionEnd) {
  JournalRig j;
  TerminalRig& rig = j.rig;
  rig.terminal.OnButtonClicked(ctl::kConnectButton);
  rig.controls.SelectListEntry(ctl::kDeviceList, 0);
  rig.terminal.OnDeviceListChanged();
  rig.terminal.OnButtonClicked(ctl::kOkButton);
  j.OnPollThread([&] { rig.HandReply(K::RemoteConnect, nullptr, 0); });
  rig.TakeQueuedKinds();
  // Kept while the first session is still running, to mark the late measurement further down as
  // belonging to it.
  const ReplyOrigin firstSession = j.Now();
  j.Measure(3, 0);

  rig.terminal.OnButtonClicked(ctl::kPaModeButton);
  rig.terminal.OnButtonClicked(ctl::kRemoteButton);  // the session ends before it is sent
  // The mode command is still in the queue after its session ended. Its origin holds the old
  // session and the command's own change, by which the drop finds the right row.
  const ReplyOrigin pa = j.Take(K::WriteRegime);
  j.OnPollThread([&] { rig.terminal.RequestDropped(K::WriteRegime, pa); });
  // Mode 5 and failure 7 both differ from what was last read, so accepting this reply would add
  // two rows. None are expected, because its origin names a session that is over.
  j.Measure(5, 7, firstSession);  // a late reply of the ended session
  rig.terminal.OnTimerTick();

  // The second press asks for the session again on the link that stayed open, which is why no link
  // row lies between the two sessions.
  rig.terminal.OnButtonClicked(ctl::kRemoteButton);
  rig.TakeQueuedKinds();
  j.OnPollThread([&] { rig.HandReply(K::RemoteConnect, nullptr, 0); });
  rig.TakeQueuedKinds();
  // The same request kind as the dropped PA command, so the kind alone could not tell which of the
  // two an echo confirms. The change in the echo's origin decides it.
  rig.terminal.OnButtonClicked(ctl::kQaModeButton);
  j.Echo(K::WriteRegime);

  std::vector<JournalEvent> shown;
  // The end of the session comes before the unconfirmed row here, the reverse of a disconnect: the
  // command was still queued at the end and is settled only when it is dropped.
  j.journal.CopySince(2, &shown);
  const std::vector<Row> expected = {
      {"mode", "Режим контроллера: Конт. P (код 3)"},
      {"command", "Режим: PA (код 3)"},
      {"session", "Сеанс окончен: «Внешнее управление»"},
      {"unconfirmed", "Не подтверждено: Режим: PA (код 3) (не отправлено: сеанс окончен)"},
      {"session", "Сеанс начат: адрес 01"},
      {"command", "Режим: QA (код 4)"},
      {"confirmed", "Подтверждено: Режим: QA (код 4)"},
  };
  EXPECT_EQ(RowsOf(shown), expected);
}

TEST(EventJournal, ReadBacksOutsideTheirFieldAreJournaledAndGoodOnesAreNot) {
  JournalRig j;
  TerminalRig& rig = j.rig;
  rig.OpenSession();
  std::vector<JournalEvent> shown;
  // The number of the last event of the opening. Asking for events since it leaves out the opening
  // rows without having to know how many there are.
  const std::uint64_t opened = j.journal.CopySince(0, &shown);
  std::uint8_t refs[kRefsReplyLength] = {0x01, 0x03, 36};
  // The fifth value, 12345.6, is a proper number but does not fit its field, and the ninth is
  // infinite, which is reported in the same words as NaN. The other seven fit and must leave no
  // row.
  const float values[9] = {
      5.0f, 3.0f, 4.5f, 2.5f, 12345.6f, 6.0f, 1.0f, 2.0f, std::numeric_limits<float>::infinity()};
  for (int i = 0; i < 9; ++i) EncodeFloat(values[i], refs + 3 + 4 * i);
  j.OnPollThread([&] { rig.HandReply(K::ReadRefs, refs, sizeof refs); });
  shown.clear();
  j.journal.CopySince(opened, &shown);
  const std::vector<Row> expected = {
      {"readback", "Считано вне диапазона поля: QA Qу = \"12345.6\""},
      {"readback", "Считано не число: QM Qу = \"inf\""},
  };
  EXPECT_EQ(RowsOf(shown), expected);
}

// Each way a session ends leaves its reason; the end is journaled once,
// however many of its causes follow.
TEST(EventJournal, ASessionsEndSaysWhy) {
  // Each case ends an open session in its own way and lists all the rows that may follow the
  // opening. A second session row or a missing link row fails the comparison.
  const struct {
    const char* why;
    std::function<void(JournalRig&)> end;
    std::vector<Row> expected;
  } cases[] = {
      {"the remote button",
       [](JournalRig& j) { j.rig.terminal.OnButtonClicked(ctl::kRemoteButton); },
       {{"session", "Сеанс окончен: «Внешнее управление»"}}},
      {"the operator's disconnect",
       [](JournalRig& j) { j.rig.terminal.OnButtonClicked(ctl::kConnectButton); },
       {{"session", "Сеанс окончен: по команде оператора"},
        {"link", "Канал закрыт: по команде оператора"}}},
      {"a new address",
       [](JournalRig& j) {
         // The address changes between two presses of the same button, and the new session starts
         // only with the controller's reply. The link stays open, so only session rows follow.
         j.rig.terminal.OnButtonClicked(ctl::kSelectDeviceButton);
         j.rig.terminal.Address().Set("02");
         j.rig.terminal.OnButtonClicked(ctl::kSelectDeviceButton);
         j.OnPollThread([&] { j.rig.HandReply(K::RemoteConnect, nullptr, 0); });
       },
       {{"session", "Сеанс окончен: новый адрес 02"}, {"session", "Сеанс начат: адрес 02"}}},
      {"the program's end",
       [](JournalRig& j) {
         // The reason is given before the link is closed, so that both the session's end and the
         // link's closing carry it. The program's own row comes last.
         j.journal.LinkClosing(LinkCloseReason::ProgramEnd);
         j.rig.terminal.CloseLinkAtEnd();
         j.journal.ProgramEnded();
       },
       {{"session", "Сеанс окончен: завершение работы программы"},
        {"link", "Канал закрыт: завершение работы программы"},
        {"program", "Программа завершена"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // A new rig for each case, so the numbering starts again and the opening is events 1 and 2
    // every time.
    JournalRig j;
    TerminalRig& rig = j.rig;
    rig.terminal.OnButtonClicked(ctl::kConnectButton);
    rig.controls.SelectListEntry(ctl::kDeviceList, 0);
    rig.terminal.OnDeviceListChanged();
    rig.terminal.OnButtonClicked(ctl::kOkButton);
    j.OnPollThread([&] { rig.HandReply(K::RemoteConnect, nullptr, 0); });
    rig.TakeQueuedKinds();
    c.end(j);
    // One more tick after the end gives the terminal a chance to notice it again; the expected
    // rows allow no second one.
    rig.terminal.OnTimerTick();
    std::vector<JournalEvent> shown;
    j.journal.CopySince(2, &shown);
    EXPECT_EQ(RowsOf(shown), c.expected);
  }
}

TEST(EventJournal, AModemLinkNamesItsModemNumberAndRate) {
  // Built by hand instead of through JournalRig, whose constructor already calls StartUp: the
  // modem list has to be there before that.
  TerminalRig rig;
  VirtualClock clock{kFirstStamp, kStampStepMs};
  Journal journal{clock, nullptr};
  rig.dialler.modems = {"Modem A"};
  rig.dialler.dataChannel = &rig.modemChannel;
  rig.StartUp();
  rig.terminal.SetJournal(journal);
  rig.terminal.OnButtonClicked(ctl::kConnectButton);
  rig.controls.SelectListEntry(ctl::kDeviceList, 2);
  rig.terminal.OnDeviceListChanged();
  // The field is emptied first, so that the journaled number is exactly what is typed next.
  rig.controls.Erase(ctl::kNumberField);
  rig.controls.Type(ctl::kNumberField, "5551234");
  rig.terminal.OnButtonClicked(ctl::kOkButton);
  // The rate in the row is the one reported with the connection. No reply to RemoteConnect
  // follows, so the link's row stands alone without a session.
  rig.dialler.SendConnected(true, 9600);
  ASSERT_TRUE(rig.signals.connect.IsSet());
  std::vector<JournalEvent> shown;
  journal.CopySince(0, &shown);
  const std::vector<Row> expected = {
      {"link", "Канал открыт: модем Modem A, номер 5551234, 9600 бод"}};
  EXPECT_EQ(RowsOf(shown), expected);
}

TEST(EventJournal, TheWindowGetsOnlyNewEventsAndTheOldestGoFirst) {
  VirtualClock clock{kFirstStamp, kStampStepMs};
  Journal journal(clock, nullptr);
  std::vector<JournalEvent> preload(3);
  for (JournalEvent& event : preload) SetJournalText(event, "earlier");
  // Events preloaded from earlier are numbered like new ones: three of them make the latest number
  // 3.
  journal.Preload(preload);
  journal.Tick(false);
  std::vector<JournalEvent> out;
  std::uint64_t seen = journal.CopySince(0, &out);
  EXPECT_EQ(seen, 3u);
  // The reads below must carry the same session as the opening, since replies of another session
  // are not journaled.
  constexpr std::uint32_t kSession = 7;
  journal.SessionOpened("01", kSession);
  // The input alternates, so every read is a change and gives one event. With the three preloaded
  // and the session's start that makes 3 + 1 + kKeptEvents + 6, the kKeptEvents + 10 expected
  // below.
  for (std::size_t i = 0; i < Journal::kKeptEvents + 6; ++i) {
    journal.PowerStatusRead(static_cast<std::uint8_t>(i % 2 == 0 ? 1 : 0), kSession);
  }
  out.clear();
  seen = journal.CopySince(0, &out);
  EXPECT_EQ(seen, Journal::kKeptEvents + 10);
  ASSERT_EQ(out.size(), Journal::kKeptEvents);
  // Ten events have gone: the three, the start and the reads 0 to 5. The oldest one kept is read
  // 6, an even one with input 1, so the mains are lost in it.
  EXPECT_STREQ(out.front().text,
               "Сеть пропала");  // the preloaded three, the start and six more are gone
  EXPECT_STREQ(out.back().text, "Сеть восстановлена");
  out.clear();
  // Asking with the latest number returns that number unchanged and copies nothing, which is how a
  // reader that is up to date sees no repeats.
  EXPECT_EQ(journal.CopySince(seen, &out), seen);
  EXPECT_TRUE(out.empty());
}

}  // namespace
