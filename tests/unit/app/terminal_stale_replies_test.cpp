// Mainly app/terminal's reply dispatch; the unsendable-field cases share its rig.
// Replies that arrive late: after the session they were asked in has ended,
// after the link they came over was torn down, or after a new session has
// started. Such a reply is decoded but presents nothing, enables nothing,
// opens nothing, shows no box and ends no pending change of the new state;
// and a confirmation ends only the change it carries.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "fakes/terminal_rig.h"
#include "link/frame_codec.h"
#include "link/request_catalogue.h"
#include "screen/control_indices.h"
#include "screen/control_table.h"

namespace {

using K = RequestKind;

struct StaleRig {
  StaleRig() {
    rig.StartUp();
    rig.terminal.Address().Set("01");
    OpenLink();
    OpenSession();
  }
  void OpenLink() {
    rig.terminal.OnButtonClicked(ctl::kConnectButton);
    rig.controls.SelectListEntry(ctl::kDeviceList, 0);
    rig.terminal.OnDeviceListChanged();
    rig.terminal.OnButtonClicked(ctl::kOkButton);
  }
  void OpenSession() {
    if (!rig.signals.remConn.IsSet()) rig.terminal.OnButtonClicked(ctl::kRemoteButton);
    std::thread poll([this] { rig.HandReply(K::RemoteConnect, nullptr, 0); });
    poll.join();
    rig.TakeQueuedKinds();  // the session's first reads
    FillEveryField();
  }
  // Every numeric field shows and stores a value of its mask, as after the
  // session's read-backs, so that no send is refused.
  void FillEveryField() {
    for (int field = 0; field < kControlCount; ++field) {
      if (!IsNumericEntryField(field)) continue;
      std::string text = ControlTableRow(field).text;
      for (char& c : text) c = c == 'x' ? '1' : c;
      rig.terminal.ReadBacks().fields.stored.Set(field, text.c_str());
      rig.controls.SetText(field, text.c_str());
    }
  }
  // Every change the operator can have pending: a PA edit (and a QA edit
  // opened before the mode change), a mode change, a valve command.
  void OpenEveryChange() {
    rig.terminal.OnButtonClicked(ctl::kQaChangeButton);
    rig.terminal.OnButtonClicked(ctl::kPaModeButton);
    rig.terminal.OnButtonClicked(ctl::kPaChangeButton);
    rig.terminal.OnButtonClicked(ctl::kFirstValveLabel);
    rig.TakeQueuedKinds();
  }
  // The request of `kind` as the operator's command (or the poll) queues
  // it, taken from the queue with what the poll thread would hand on.
  ReplyOrigin Ask(K kind) {
    switch (kind) {
      case K::WritePaRefs:
        rig.terminal.OnButtonClicked(ctl::kPaChangeButton);
        rig.terminal.OnButtonClicked(ctl::kPaEnterButton);
        break;
      case K::WriteQaRefs:
        rig.terminal.OnButtonClicked(ctl::kQaChangeButton);
        rig.terminal.OnButtonClicked(ctl::kQaEnterButton);
        break;
      case K::WriteQmRefs:
        rig.terminal.OnButtonClicked(ctl::kQmChangeButton);
        rig.terminal.OnButtonClicked(ctl::kQmEnterButton);
        break;
      case K::WriteRegime:
        rig.terminal.OnButtonClicked(ctl::kQaModeButton);
        break;
      case K::WriteValve:
        rig.terminal.OnButtonClicked(ctl::kFirstValveLabel + 1);
        break;
      case K::WriteParameters:
      case K::WriteFilterSettings:
        rig.terminal.OnButtonClicked(ctl::kSetButton);
        break;
      default:
        EnqueueRequest(rig.queue, rig.terminal.Sources(), kind, 0, 0);
        break;
    }
    ReplyOrigin origin{};
    bool found = false;
    for (;;) {
      TakenRequest taken{};
      bool any;
      {
        QueueLockGuard guard(rig.queueLock);
        any = TakeNextRequest(rig.queue, taken);
      }
      if (!any) break;
      if (taken.request.kind == kind) {
        origin = {rig.link.Generation(), taken.request.session, taken.request.change};
        found = true;
      }
      CompleteRequest(rig.queue, taken);
    }
    EXPECT_TRUE(found) << static_cast<int>(kind);
    return origin;
  }
  // A reply of the kind's length (zeros, the function code in place).
  void Deliver(K kind, const ReplyOrigin& origin) {
    std::vector<std::uint8_t> reply(ExpectedReplyLength(kind), 0);
    reply[0] = 0x01;
    reply[1] = 0x03;
    if (kind == K::RemoteConnect) rig.TakeQueuedKinds();  // what an earlier answer queued
    if (kind == K::WriteFilterSettings) {
      // The pair's box needs the parameters' confirmation of the same press.
      rig.terminal.ReadBacks().panel.parametersWritten = true;
      rig.terminal.ReadBacks().panel.parametersWrittenChange = origin.change;
    }
    // On a thread of its own, as the poll thread hands replies on.
    std::thread poll([&] {
      HandOnReply(rig.terminal, kind, reply.data(), static_cast<std::uint32_t>(reply.size()),
                  origin);
    });
    poll.join();
    rig.terminal.OnTimerTick();  // where a box that is due is shown
  }
  std::vector<bool> Pending() {
    return {rig.signals.paRefCh.IsSet(), rig.signals.qaRefCh.IsSet(), rig.signals.qmRefCh.IsSet(),
            rig.signals.regimeCh.IsSet(), rig.signals.valveCh.IsSet()};
  }

  TerminalRig rig;
};

enum class Moment { None, SessionEnded, LinkTornDown, NewSession, NewLinkAndSession };

const char* NameOf(Moment m) {
  switch (m) {
    case Moment::None:
      return "none";
    case Moment::SessionEnded:
      return "session ended";
    case Moment::LinkTornDown:
      return "link torn down";
    case Moment::NewSession:
      return "new session";
    case Moment::NewLinkAndSession:
      return "new link and session";
  }
  return "?";
}

void Reach(StaleRig& s, Moment moment) {
  switch (moment) {
    case Moment::None:
      return;
    case Moment::SessionEnded:
      s.rig.terminal.OnButtonClicked(ctl::kRemoteButton);
      return;
    case Moment::LinkTornDown:
      s.rig.terminal.OnButtonClicked(ctl::kConnectButton);
      return;
    case Moment::NewSession:
      s.rig.terminal.OnButtonClicked(ctl::kRemoteButton);
      s.OpenSession();
      s.OpenEveryChange();
      return;
    case Moment::NewLinkAndSession:
      s.rig.terminal.OnButtonClicked(ctl::kConnectButton);
      s.OpenLink();
      s.OpenSession();
      s.OpenEveryChange();
      return;
  }
}

constexpr K kEveryKindWithAHandler[] = {
    K::RemoteConnect,      K::WritePaRefs,         K::WriteQaRefs,      K::WriteQmRefs,
    K::WriteRegime,        K::WriteValve,          K::ReadMeasurements, K::ReadRefs,
    K::ReadPowerStatus,    K::ReadParameters,      K::WriteParameters,  K::WriteFilterSwitch,
    K::ReadFilterSettings, K::WriteFilterSettings,
};

TEST(StaleReplyTest, ALateReplyOfEveryKindActsOnlyInItsOwnSessionAndLink) {
  for (const K kind : kEveryKindWithAHandler) {
    for (const Moment moment : {Moment::None, Moment::SessionEnded, Moment::LinkTornDown,
                                Moment::NewSession, Moment::NewLinkAndSession}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + ", " + NameOf(moment));
      StaleRig s;
      const ReplyOrigin origin = s.Ask(kind);
      Reach(s, moment);
      s.rig.controls.ClearLog();
      const std::vector<bool> pendingBefore = s.Pending();
      const bool writtenBefore = s.rig.terminal.ReadBacks().panel.parametersWritten;
      s.Deliver(kind, origin);
      const bool acted = !s.rig.controls.Log().empty() || s.Pending() != pendingBefore ||
                         (kind == K::WriteParameters &&
                          s.rig.terminal.ReadBacks().panel.parametersWritten != writtenBefore) ||
                         !s.rig.controls.MessageBoxes().empty();
      if (moment == Moment::None) {
        // In its own session every one of these replies shows or ends something.
        EXPECT_TRUE(acted);
        // A RemoteConnect of this session opens the next one whole.
        if (kind == K::RemoteConnect) EXPECT_TRUE(s.rig.signals.remConn.IsSet());
      } else {
        EXPECT_FALSE(acted);
        EXPECT_TRUE(s.rig.controls.Log().empty());
        EXPECT_EQ(s.Pending(), pendingBefore);
        EXPECT_TRUE(s.rig.controls.MessageBoxes().empty());
        EXPECT_FALSE(s.rig.controls.IsVisible(ctl::kFirstParametersPanel));
      }
    }
  }
}

// Each request carries the session it was queued in; the end of the
// session moves the number on, so the poll thread's gate can tell them.
TEST(StaleReplyTest, RequestsCarryTheSessionTheyWereQueuedIn) {
  StaleRig s;
  s.rig.terminal.OnButtonClicked(ctl::kPaChangeButton);
  s.rig.terminal.OnButtonClicked(ctl::kPaEnterButton);  // WritePaRefs of the first session
  EnqueueRequest(s.rig.queue, s.rig.terminal.Sources(), K::ReadRefs, 0, 0);
  s.rig.terminal.OnButtonClicked(ctl::kRemoteButton);  // the session ends
  const std::uint32_t ended = s.rig.queue.session.Current();
  EnqueueRequest(s.rig.queue, s.rig.terminal.Sources(), K::RemoteConnect, 0, 0);
  std::vector<std::uint32_t> sessions;
  for (;;) {
    TakenRequest taken{};
    QueueLockGuard guard(s.rig.queueLock);
    if (!TakeNextRequest(s.rig.queue, taken)) break;
    sessions.push_back(taken.request.session);
    CompleteRequestLocked(s.rig.queue, taken);
  }
  ASSERT_EQ(sessions.size(), 3u);
  EXPECT_LT(sessions[0], ended);
  EXPECT_LT(sessions[1], ended);
  EXPECT_EQ(sessions[2], ended);
}

TEST(StaleReplyTest, AConfirmationEndsOnlyTheChangeItCarries) {
  StaleRig s;
  // "Изменить", "Ввести", "Изменить" (cancel), "Изменить" (a new edit):
  // the first write's confirmation leaves the new edit open.
  const ReplyOrigin first = s.Ask(K::WritePaRefs);
  EXPECT_TRUE(s.rig.signals.paRefCh.IsSet());
  s.rig.terminal.OnButtonClicked(ctl::kPaChangeButton);  // cancel
  s.rig.terminal.OnButtonClicked(ctl::kPaChangeButton);  // a new edit
  s.Deliver(K::WritePaRefs, first);
  EXPECT_TRUE(s.rig.signals.paRefCh.IsSet());
  EXPECT_TRUE(s.rig.controls.Enabled(ctl::kPaEnterButton));
  EXPECT_TRUE(s.rig.controls.Enabled(ctl::kPaUpperField));

  // A mode change ends the edits opened before it, as if sent, not one
  // opened after it.
  s.rig.terminal.OnButtonClicked(ctl::kQaChangeButton);  // QA edit before the mode change
  const ReplyOrigin regime = s.Ask(K::WriteRegime);
  s.rig.terminal.OnButtonClicked(ctl::kQmChangeButton);  // QM edit after it
  s.Deliver(K::WriteRegime, regime);
  EXPECT_FALSE(s.rig.signals.regimeCh.IsSet());
  EXPECT_FALSE(s.rig.signals.paRefCh.IsSet());
  EXPECT_FALSE(s.rig.signals.qaRefCh.IsSet());
  EXPECT_FALSE(s.rig.controls.Enabled(ctl::kQaEnterButton));
  EXPECT_FALSE(s.rig.controls.Enabled(ctl::kQaFlowField));
  EXPECT_TRUE(s.rig.signals.qmRefCh.IsSet());
  EXPECT_TRUE(s.rig.controls.Enabled(ctl::kQmEnterButton));

  // A second mode press: the first press's confirmation leaves it pending.
  const ReplyOrigin older = s.Ask(K::WriteRegime);
  s.Ask(K::WriteRegime);
  s.Deliver(K::WriteRegime, older);
  EXPECT_TRUE(s.rig.signals.regimeCh.IsSet());
}

// The read-backs that are no number, and the extreme ones, through
// "Ввести" and "Установить": the exact frame the field shows, or no frame and
// the status bar asking for a value. Once the operator types a value the
// group sends it.
std::string Hex(const std::uint8_t* bytes, std::uint32_t length) {
  std::string hex;
  for (std::uint32_t i = 0; i < length; ++i) {
    char byte[4];
    std::snprintf(byte, sizeof byte, i == 0 ? "%02X" : " %02X", bytes[i]);
    hex += byte;
  }
  return hex;
}

std::vector<std::string> QueuedFrames(StaleRig& s) {
  std::vector<std::string> frames;
  for (;;) {
    TakenRequest taken{};
    {
      QueueLockGuard guard(s.rig.queueLock);
      if (!TakeNextRequest(s.rig.queue, taken)) break;
    }
    frames.push_back(Hex(taken.request.frame, taken.request.frameLength));
    CompleteRequest(s.rig.queue, taken);
  }
  return frames;
}

void PutFloat(std::vector<std::uint8_t>& reply, std::size_t at, float value) {
  EncodeFloat(value, reply.data() + at);
}

constexpr float kMax = std::numeric_limits<float>::max();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct ReadBackCase {
  float value;
  const char* shown;
  const char* paFrame;    // WritePaRefs with P2В 5.0 and P2Н the value; null: none
  const char* p2MaxWire;  // the value's four bytes in WriteParameters; null: none
};

const ReadBackCase kReadBackCases[] = {
    {1.5f, "01.50", "01 10 00 25 00 04 08 00 00 40 A0 00 00 3F C0 A4 B0", "00 00 3F C0"},
    {123.45f, "123.45", "01 10 00 25 00 04 08 00 00 40 A0 E6 66 42 F6 D2 A1", "E6 66 42 F6"},
    {-1.5f, "-1.50", "01 10 00 25 00 04 08 00 00 40 A0 00 00 BF C0 C5 70", "00 00 BF C0"},
    {kMax, "340282346638528859811704183484516925440.00",
     "01 10 00 25 00 04 08 00 00 40 A0 FF FF 7F 7F D4 E4", "FF FF 7F 7F"},
    {-kMax, "-340282346638528859811704183484516925440.00",
     "01 10 00 25 00 04 08 00 00 40 A0 FF FF FF 7F B5 24", "FF FF FF 7F"},
    {kNaN, "nan", nullptr, nullptr},
    {kInf, "inf", nullptr, nullptr},
    {-kInf, "-inf", nullptr, nullptr},
};

TEST(UnsendableFieldTest, EnterSendsWhatTheFieldShowsOrNothing) {
  for (const ReadBackCase& c : kReadBackCases) {
    SCOPED_TRACE(c.shown);
    StaleRig s;
    std::vector<std::uint8_t> refs(ExpectedReplyLength(K::ReadRefs), 0);
    PutFloat(refs, 3, 5.0f);
    PutFloat(refs, 7, c.value);
    s.rig.HandReply(K::ReadRefs, refs.data(), static_cast<std::uint32_t>(refs.size()));
    EXPECT_EQ(s.rig.controls.Text(ctl::kPaLowerField), c.shown);
    s.rig.terminal.OnButtonClicked(ctl::kPaChangeButton);
    s.rig.controls.SetStatusText("");
    s.rig.terminal.OnButtonClicked(ctl::kPaEnterButton);
    if (c.paFrame != nullptr) {
      EXPECT_EQ(QueuedFrames(s), std::vector<std::string>{c.paFrame});
      EXPECT_EQ(s.rig.controls.StatusText(), "");
      continue;
    }
    EXPECT_TRUE(QueuedFrames(s).empty());
    EXPECT_EQ(s.rig.controls.StatusText(), "Поле PA P2Н: введите значение.");
    EXPECT_TRUE(s.rig.controls.Enabled(ctl::kPaEnterButton)) << "the edit stays open";
    // Leaving the field shows the read-back again; typing a value sends it.
    s.rig.terminal.OnFieldKillFocus(ctl::kPaLowerField);
    EXPECT_EQ(s.rig.controls.Text(ctl::kPaLowerField), c.shown);
    s.rig.controls.SetText(ctl::kPaLowerField, "01.50");
    s.rig.terminal.OnButtonClicked(ctl::kPaEnterButton);
    EXPECT_EQ(QueuedFrames(s), std::vector<std::string>{kReadBackCases[0].paFrame});
  }
}

TEST(UnsendableFieldTest, SetSendsWhatTheFieldsShowOrNothing) {
  for (const ReadBackCase& c : kReadBackCases) {
    SCOPED_TRACE(c.shown);
    StaleRig s;
    std::vector<std::uint8_t> parameters(ExpectedReplyLength(K::ReadParameters), 0);
    PutFloat(parameters, 3, c.value);  // P2Max
    s.rig.HandReply(K::ReadParameters, parameters.data(),
                    static_cast<std::uint32_t>(parameters.size()));
    EXPECT_EQ(s.rig.controls.Text(ctl::kP2MaxField), c.shown);
    s.rig.controls.SetStatusText("");
    s.rig.terminal.OnButtonClicked(ctl::kSetButton);
    const std::vector<std::string> frames = QueuedFrames(s);
    if (c.p2MaxWire != nullptr) {
      ASSERT_EQ(frames.size(), 2u);
      EXPECT_EQ(frames[0].substr(7 * 3, 11), c.p2MaxWire);  // the first float of the write
      EXPECT_EQ(s.rig.controls.StatusText(), "");
      continue;
    }
    EXPECT_TRUE(frames.empty()) << "neither write of the pair";
    EXPECT_EQ(s.rig.controls.StatusText(), "Поле P2Max (кгс/см2): введите значение.");
    s.rig.controls.SetText(ctl::kP2MaxField, "01.50");
    s.rig.terminal.OnButtonClicked(ctl::kSetButton);
    const std::vector<std::string> typed = QueuedFrames(s);
    ASSERT_EQ(typed.size(), 2u);
    EXPECT_EQ(typed[0].substr(7 * 3, 11), "00 00 3F C0");
  }
}

// An unfinished entry, and a field no read-back has reached, refuse too.
TEST(UnsendableFieldTest, AnUnfinishedEntryOrAFieldWithoutValueRefusesTheGroup) {
  StaleRig s;
  s.rig.terminal.OnButtonClicked(ctl::kQaChangeButton);
  s.rig.controls.SetText(ctl::kQaFlowField, "12");  // a valid beginning, not stored
  s.rig.terminal.OnButtonClicked(ctl::kQaEnterButton);
  EXPECT_TRUE(QueuedFrames(s).empty());
  EXPECT_EQ(s.rig.controls.StatusText(), "Поле QA Qу: введите значение.");

  s.rig.terminal.ReadBacks().fields.stored.Set(ctl::kFilterTimeField, "");
  s.rig.controls.SetText(ctl::kFilterTimeField, "");
  s.rig.terminal.OnButtonClicked(ctl::kSetButton);
  EXPECT_TRUE(QueuedFrames(s).empty());
  EXPECT_EQ(s.rig.controls.StatusText(), "Поле Filter time: введите значение.");
}

}  // namespace
