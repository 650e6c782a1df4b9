// The modem connection over the telephony seam: start-up with the modem
// entries of the device list, opening the line and dialling, the line
// callback with the call's progress and its data channel, the error names of
// the telephony box, and the release and shut-down of call and line.
// Interface thread, except DropCallAndCloseLine (either thread, under the
// lifecycle's release guard).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "connection/telephony.h"
#include "screen/controls.h"

struct ConnectionContext;

constexpr int kMaxModems = 9;  // device-list positions 2 to 10

// A work record of the telephony (provider list, capabilities): 4096 bytes
// at start, grown to the size asked for up to kMaxRecordSize.
class TelephonyRecord {
 public:
  static constexpr std::uint32_t kStartSize = 4096;
  static constexpr std::uint32_t kMaxRecordSize = 64 * 1024;

  // Zero-filled, total size in its first member; false when no memory.
  bool Allocate(std::uint32_t size);
  void Free();
  std::uint8_t* Bytes() { return bytes_.get(); }
  std::uint32_t Size() const { return size_; }
  std::uint32_t Word(std::uint32_t offset) const { return tapi::RecordWord(bytes_.get(), offset); }

 private:
  struct FreeBytes {
    void operator()(std::uint8_t* bytes) const { std::free(bytes); }
  };
  std::unique_ptr<std::uint8_t[], FreeBytes> bytes_;
  std::uint32_t size_ = 0;
};

// The telephony state, created once by the program and by each test afresh.
struct ModemLink {
  explicit ModemLink(Telephony& telephony) : api(telephony) {}

  Telephony& api;
  bool initialised = false;
  std::uint32_t appHandle = 0;
  std::uint32_t deviceCount = 0;
  std::uint32_t negotiatedVersion = 0;
  TelephonyRecord capabilities;
  TelephonyRecord providers;
  // The line device of each modem entry, by position - 2.
  std::uint32_t lineDeviceIds[kMaxModems] = {};
  int listedModems = 0;

  bool lineHeld = false;
  std::uint32_t line = 0;
  bool callHeld = false;
  std::uint32_t call = 0;  // filled in by the telephony when the call is placed
  // Requests of the open line not yet answered by LINE_REPLY; a reply to
  // anything else (a closed line's) changes nothing.
  static constexpr int kPendingCapacity = 4;
  std::uint32_t pendingRequests[kPendingCapacity] = {};
  std::uint32_t makeCallRequest = 0;
  // The call whose data channel was opened last, as the journal names it:
  // the device list's entry, the number dialled, the connect rate (0: none).
  char callModem[80] = {};
  char callNumber[40] = {};
  std::uint32_t callRate = 0;
};

// A failed telephony step: the prefix of the box and the result.
struct TelephonyFailure {
  const char* prefix = "";
  std::uint32_t code = 0;
};

// The name of a telephony result for the box: an entry of the 87-entry table,
// or "Unknown TAPI line error code: 0x..." for positive codes and codes past it.
void TapiErrorName(std::uint32_t code, char* buffer, std::size_t capacity);
// "prefix" followed by the error's name.
void TapiErrorText(const TelephonyFailure& failure, char* buffer, std::size_t capacity);

// Start-up: lineInitialize "ORB", the provider list, and AddLineDevice for
// each line device, appending the usable ones to the device list (which
// holds COM1 and COM2 already). False with the failed step.
bool StartTelephony(ModemLink& modem, Controls& controls, LineEventSink& sink,
                    TelephonyFailure* failure);
// "Ok" with the modem at device-list `position` (2..10): lineOpen and
// DialNumber. False with the failed step when the line cannot be opened
// (the caller shows the box and ends the program).
bool OpenModemLine(ConnectionContext& context, int position, TelephonyFailure* failure);
// LineCallback. Its bookkeeping of call and line is done under the
// lifecycle's release guard, as the poll thread's release changes it.
void ModemLineEvent(ConnectionContext& context, const LineEvent& event);
// Drops the call and closes the line, each only if held.
void DropCallAndCloseLine(ModemLink& modem);
// The end of the program: drop, close, lineShutdown, free the records.
void ShutdownTelephony(ModemLink& modem);

// How often lineGetID is tried for the data channel before the call is given up.
constexpr int kDataChannelTries = 5;
