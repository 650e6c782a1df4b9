// The connection lifecycle: the panel switches of the link-open and no-link
// states, the release of the link, the buttons that drive the connection and
// the poll thread's connection events.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include "connection/modem_link.h"
#include "link/link_handle.h"
#include "link/request_queue.h"
#include "link/request_sources.h"
#include "link/signal_flag.h"
#include "panels/address_text.h"
#include "panels/shared_signals.h"
#include "screen/controls.h"

// The colour state of the address label (control 0).
enum class AddressLabelState : std::uint8_t { AtRest = 0, Answered = 1, NotAvailable = 2 };

// State of the connection that both threads use.
struct ConnectionShared {
  std::atomic<AddressLabelState> addressLabel{AddressLabelState::AtRest};
  // Makes the next ReadParameters reply refresh the parameter values without
  // opening the parameters panel; set by the RemoteConnect success handler.
  std::atomic<bool> sessionStartRead{false};
  // Serialises ReleaseLink between the threads. Held only across the release
  // calls, never across a control call, so the poll thread never waits for
  // the interface thread while holding it.
  std::mutex releaseGuard;
};

struct ConnectionContext {
  Controls& controls;
  SharedSignals& signals;
  RequestQueue& queue;
  const RequestSources& sources;
  const AddressText& address;
  LinkHandle& link;
  ModemLink& modem;
  ConnectionShared& shared;
};

// The link-open state: hides the device-selection panel, sets ConnectEvent.
void ConnectedSetup(ConnectionContext& context);
// The no-link state; safe on either thread, also on both at once.
void DisconnectedReset(ConnectionContext& context);
// Closes the link and drops the call and the line, each once and only if held.
void ReleaseLink(ConnectionContext& context);

// The buttons (interface thread).
void ConnectButtonClicked(ConnectionContext& context);       // 77
void OkButtonClicked(ConnectionContext& context);            // 128
void CancelButtonClicked(ConnectionContext& context);        // 129
void SelectDeviceButtonClicked(ConnectionContext& context);  // 76, "Выбор устройства"
void RemoteControlButtonClicked(ConnectionContext& context);  // 75, "Внешнее управление"

// Poll thread: a RemoteConnect queued in `session` was answered over the
// link of `linkGeneration`; nothing is done once that link is closed or that
// session (or the pause it was queued in) has ended.
// The number of the session it opened, kNoSession when it opened none.
std::uint32_t RemoteConnectSucceeded(ConnectionContext& context, std::uint32_t linkGeneration,
                                     std::uint32_t session);
// Poll thread: a RemoteConnect failed five times.
void ShowAddressNotAvailable(ConnectionContext& context);
// Poll thread: any other request failed five times.
void TearDownLink(ConnectionContext& context);
// The same for the link of `linkGeneration` only: nothing once a newer link is open.
void TearDownLink(ConnectionContext& context, std::uint32_t linkGeneration);
