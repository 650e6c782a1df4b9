#include "connection/direct_link.h"

#include "screen/control_indices.h"
#include "screen/texts.h"

void OpenDirectLink(ConnectionContext& context) {
  Controls& controls = context.controls;
  char portName[kPortNameCapacity];
  controls.GetText(ctl::kNumberField, portName, sizeof portName);
  const bool opened = context.link.Open(portName) && context.link.Device().ApplyLineSettings() &&
                      SetLinkTimeouts(context.link);
  if (opened) {
    controls.Show(ctl::kParametersButton, true);
    controls.SetStatusText(texts::kDirectLinkOpened);
    ConnectedSetup(context);
  } else {
    controls.SetStatusText(texts::kDirectLinkFailed);
    DisconnectedReset(context);
  }
}

bool SetLinkTimeouts(LinkHandle& link) {
  return link.Device().ApplyTimeouts(LinkTimeouts{});
}
