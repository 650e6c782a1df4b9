#include "connection/direct_link.h"

#include "screen/control_indices.h"
#include "screen/texts.h"

void OpenDirectLink(ConnectionContext& context) {
  Controls& controls = context.controls;
  char portName[kPortNameCapacity];
  controls.GetText(ctl::kNumberField, portName, sizeof portName);
  // Each refusal reaches the line log through the link handle's observer;
  // the status bar says only that the connection failed.
  DeviceOutcome outcome = context.link.Open(portName);
  if (outcome == DeviceOutcome::Ok) outcome = context.link.ApplyLineSettings();
  if (outcome == DeviceOutcome::Ok) outcome = SetLinkTimeouts(context.link);
  if (outcome == DeviceOutcome::Ok) {
    controls.Show(ctl::kParametersButton, true);
    controls.SetStatusText(texts::kDirectLinkOpened);
    ConnectedSetup(context);
  } else {
    controls.SetStatusText(texts::kDirectLinkFailed);
    DisconnectedReset(context);
  }
}

DeviceOutcome SetLinkTimeouts(LinkHandle& link) {
  return link.ApplyTimeouts(LinkTimeouts{});
}
