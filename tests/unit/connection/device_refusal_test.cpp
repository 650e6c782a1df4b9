// A refused step of opening a link: the status bar's text for the operator,
// and the line log's line of which step failed and why.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/captured_line_log.h"
#include "fakes/outcome_printers.h"
#include "fakes/terminal_rig.h"
#include "screen/control_indices.h"
#include "screen/texts.h"

namespace {

using Lines = std::vector<std::string>;

// The operator sees one status text whichever step fails, and only the log tells the steps apart.
// A link counts as opened once the device opens, before its line settings and time-outs are
// applied, so a refusal at those steps comes after a "link opened" line, while a refused open logs
// a single line.
TEST(DeviceRefusals, AFailedDirectLinkSaysSoAndTheLogSaysWhichStepAndWhy) {
  enum class Step { Open, LineSettings, Timeouts };
  const struct {
    Step failing;
    DeviceOutcome refusal;
    Lines log;
  } cases[] = {
      {Step::Open, DeviceOutcome::Missing, {"open COM2: missing"}},
      {Step::Open, DeviceOutcome::Busy, {"open COM2: busy"}},
      {Step::Open, DeviceOutcome::OpenFailed, {"open COM2: open failed"}},
      {Step::LineSettings,
       DeviceOutcome::SettingsRefused,
       {"link opened COM2 (generation 1)", "open COM2: line settings refused"}},
      {Step::Timeouts,
       DeviceOutcome::TimeoutsRefused,
       {"link opened COM2 (generation 1)", "open COM2: time-outs refused"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(DeviceOutcomeName(c.refusal));
    CapturedLineLog log;
    TerminalRig rig;
    rig.terminal.SetLineLog(&log.Log());
    rig.StartUp();
    // One step fails per case and the others succeed, so the logged reason can only come from that
    // step.
    rig.serial.openSucceeds = c.failing != Step::Open;
    rig.serial.openRefusal = c.refusal;
    rig.serial.lineSettingsSucceed = c.failing != Step::LineSettings;
    rig.serial.timeoutsSucceed = c.failing != Step::Timeouts;
    rig.terminal.OnButtonClicked(ctl::kConnectButton);
    // Position 1 is the second serial port, hence COM2 in the expected lines.
    rig.controls.SelectListEntry(ctl::kDeviceList, 1);
    rig.terminal.OnDeviceListChanged();
    rig.terminal.OnButtonClicked(ctl::kOkButton);
    EXPECT_EQ(rig.controls.StatusText(), texts::kDirectLinkFailed);
    EXPECT_EQ(log.Lines(), c.log);
  }
}

// Works on the link directly, without starting the terminal. The first open holds the link, and
// both ways of taking another device, opening a port and adopting a modem channel, are then
// refused.
TEST(DeviceRefusals, AnOpenOverAHeldLinkIsToldAsStillHeld) {
  CapturedLineLog log;
  TerminalRig rig;
  rig.terminal.SetLineLog(&log.Log());
  ASSERT_EQ(rig.link.Open("COM1"), DeviceOutcome::Ok);
  EXPECT_EQ(rig.link.Open("COM2"), DeviceOutcome::StillHeld);
  EXPECT_EQ(rig.link.Adopt(rig.modemChannel), DeviceOutcome::StillHeld);
  EXPECT_EQ(rig.serial.opens, 1) << "the device is not asked while the link is held";
  // Each refusal names the device that was asked for, not the COM1 that holds the link, and no
  // second generation begins.
  EXPECT_EQ(log.Lines(), (Lines{"link opened COM1 (generation 1)", "open COM2: link still held",
                                "open modem data channel: link still held"}));
}

// The modem path keeps its status texts (modem_link_test); the log tells the
// channel's refusal.
TEST(DeviceRefusals, AModemChannelThatCannotBeHadOrSetUpIsLogged) {
  // Without a channel the link never opens, so there is one line and nothing to release. With a
  // channel whose time-outs are refused, the link has already opened as generation 1 and must be
  // released again, which adds the third line.
  const struct {
    const char* what;
    bool channelGiven;
    bool timeoutsSucceed;
    Lines log;
  } cases[] = {
      {"no channel came with the call", false, true, {"open modem data channel: missing"}},
      {"time-outs refused",
       true,
       false,
       {"link opened modem data channel (generation 1)",
        "open modem data channel: time-outs refused", "link released (generation 1)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CapturedLineLog log;
    TerminalRig rig;
    rig.terminal.SetLineLog(&log.Log());
    // Modems are named before StartUp, which builds the list; the first one then stands at
    // position 2, after the two ports.
    rig.dialler.modems = {"Modem A"};
    rig.StartUp();
    rig.terminal.OnButtonClicked(ctl::kConnectButton);
    rig.controls.SelectListEntry(ctl::kDeviceList, 2);
    rig.terminal.OnDeviceListChanged();
    rig.controls.Type(ctl::kNumberField, "5551234");
    rig.terminal.OnButtonClicked(ctl::kOkButton);
    // Both switches are set before the connected event, as the channel is taken up in answer to
    // it.
    rig.dialler.dataChannel = c.channelGiven ? &rig.modemChannel : nullptr;
    rig.modemChannel.timeoutsSucceed = c.timeoutsSucceed;
    rig.dialler.SendConnected();
    // Neither failure may leave the link held, or the next open would be refused as still held.
    EXPECT_FALSE(rig.link.IsHeld());
    EXPECT_EQ(log.Lines(), c.log);
  }
}

}  // namespace
