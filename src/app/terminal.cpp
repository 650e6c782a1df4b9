#include "app/terminal.h"

#include "screen/control_indices.h"
#include "app/reply_handlers.h"
#include "connection/device_list.h"

Terminal::Terminal(const TerminalSeams& seams)
    : seams_(seams),
      connection_{seams.controls, seams.signals, seams.queue,     sources_,
                  address_,       seams.link,    seams.telephony, shared_},
      fields_{seams.controls, seams.signals.connect, address_, stored_} {}

void Terminal::ResetPanelsAtStart() {
  DisconnectedReset(connection_);
}

void Terminal::LoadSettingsAtStart() {
  LoadSettings(seams_.controls, seams_.settings, address_);
  AddSerialPortEntries(seams_.controls);
}

void Terminal::AddModemEntries() {
  ::AddModemEntries(seams_.controls, seams_.telephony);
}

void Terminal::CloseLinkAtEnd() {
  std::lock_guard<std::mutex> guard(shared_.releaseGuard);
  seams_.link.Release();
}

void Terminal::SaveSettingsAtEnd() {
  SaveAddress(seams_.settings, address_);
}

void Terminal::OnButtonClicked(int control) {
  switch (control) {
    case ctl::kConnectButton:
      ConnectButtonClicked(connection_);
      return;
    case ctl::kOkButton:
      OkButtonClicked(connection_);
      return;
    case ctl::kCancelButton:
      CancelButtonClicked(connection_);
      return;
    case ctl::kSelectDeviceButton:
      SelectDeviceButtonClicked(connection_);
      return;
    case ctl::kRemoteButton:
      RemoteControlButtonClicked(connection_);
      return;
    default:
      break;
  }
  if (ctl::IsPhoneButton(control)) {
    PhoneButtonClicked(seams_.controls, control);
  } else {
    OnPanelCommand(control);
  }
}

// The setpoint, valve, step and mode buttons and the parameters panel's
// buttons come with the operator panels; any other control does nothing.
void Terminal::OnPanelCommand(int control) {
  static_cast<void>(control);
}

void Terminal::OnDeviceListChanged() {
  DeviceSelected(seams_.controls);
}

void Terminal::OnFieldUpdate(int control) {
  CheckFieldText(fields_, control);
}

void Terminal::OnFieldKillFocus(int control) {
  RestoreFieldText(fields_, control);
}

void Terminal::OnTimerTick() {
  PeekTimerTick(periodicPoll_, seams_.signals, seams_.queue, sources_);
}

void Terminal::OnRightDoubleClick(int control) {
  PhoneButtonRightDoubleClick(seams_.controls, seams_.settings, control);
}

void Terminal::HandleReply(RequestKind kind, const std::uint8_t* reply, std::uint32_t length) {
  if (kind == RequestKind::RemoteConnect) {
    RemoteConnectSucceeded(connection_);
    return;
  }
  const ReplyHandler handler = ReplyHandlerFor(kind);
  if (handler != nullptr) handler(*this, reply, length);
}

void Terminal::RemoteConnectFailed() {
  ShowAddressNotAvailable(connection_);
}

void Terminal::LinkFailed() {
  TearDownLink(connection_);
}
