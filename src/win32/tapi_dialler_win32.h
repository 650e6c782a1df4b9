// The system's telephony as a dialler: TAPI 1.4 line functions. Start-up
// lists the line devices that can place a data call (version 1.4, voice
// bearer, data-modem media mode, dialling), a call opens the line and makes
// the call, the line callback's messages become the call's events, and a
// hang-up drops the call and closes the line. Every TAPI failure the
// program does not go on from names its function and TAPI's error.
//
// The line callback runs on the thread that initialised TAPI, while that
// thread takes its messages: the interface thread. HangUp may come from the
// poll thread; a lock of its own keeps line and call whole, never held
// while an event is delivered.
#pragma once
#ifndef TAPI_CURRENT_VERSION
#define TAPI_CURRENT_VERSION 0x00010004
#endif
#include <windows.h>
// tapi.h needs windows.h first.
#include <tapi.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "connection/dialler.h"
#include "win32/serial_port_win32.h"

// The tapi32 functions the dialler calls; a check program gives its own.
struct TapiLineFunctions {
  decltype(&::lineInitialize) initialize;
  decltype(&::lineGetProviderList) getProviderList;
  decltype(&::lineNegotiateAPIVersion) negotiateApiVersion;
  decltype(&::lineGetDevCapsW) getDevCaps;
  decltype(&::lineOpen) open;
  decltype(&::lineMakeCallW) makeCall;
  decltype(&::lineGetID) getId;
  decltype(&::lineGetCallInfo) getCallInfo;
  decltype(&::lineDrop) drop;
  decltype(&::lineDeallocateCall) deallocateCall;
  decltype(&::lineClose) close;
  decltype(&::lineShutdown) shutdown;
};
const TapiLineFunctions& SystemTapiFunctions();

// A variable-size TAPI record (provider list, capabilities): 4096 bytes at
// start, grown to the size TAPI asks for up to kMaxSize.
class TapiRecord {
 public:
  static constexpr DWORD kStartSize = 4096;
  static constexpr DWORD kMaxSize = 64 * 1024;
  // Zero-filled, dwTotalSize set; false when no memory.
  bool Allocate(DWORD size);
  void Free();
  std::uint8_t* Bytes() { return bytes_.get(); }
  DWORD Size() const { return size_; }
  DWORD Word(DWORD offset) const;

 private:
  struct FreeBytes {
    void operator()(std::uint8_t* bytes) const { std::free(bytes); }
  };
  std::unique_ptr<std::uint8_t[], FreeBytes> bytes_;
  DWORD size_ = 0;
};

class TapiDialler final : public Dialler {
 public:
  // How often lineGetID is tried for a connected call's data channel.
  static constexpr int kDataChannelTries = 5;

  explicit TapiDialler(HINSTANCE instance,
                       const TapiLineFunctions& functions = SystemTapiFunctions())
      : instance_(instance), api_(functions) {}

  bool Start(CallEventSink& sink, ModemList* modems, DiallerFailure* failure) override;
  bool Dial(int modem, const char* number, DialMethod method, std::uint32_t* call,
            DiallerFailure* failure) override;
  void HangUp(std::uint32_t call) override;
  void Stop() override;

  // The line callback's message (interface thread).
  void OnLineMessage(DWORD device, DWORD message, DWORD_PTR param1, DWORD_PTR param2);

 private:
  bool AddLineDevice(DWORD device, ModemList* modems, DiallerFailure* failure);
  void OnReply(DWORD request, DWORD result);
  void OnCallState(DWORD device, DWORD state, DWORD mode);
  void TakeDataChannel(CallEvent* event);
  void Deliver(const CallEvent& event);

  HINSTANCE instance_;
  const TapiLineFunctions& api_;
  CallEventSink* sink_ = nullptr;
  bool initialised_ = false;
  HLINEAPP app_ = 0;
  DWORD negotiatedVersion_ = 0;
  TapiRecord capabilities_;
  TapiRecord providers_;
  DWORD lineDeviceIds_[kMaxModems] = {};
  int listed_ = 0;

  std::mutex mutex_;  // over the line and the call below
  bool lineHeld_ = false;
  HLINE line_ = 0;
  bool callHeld_ = false;      // placed and not yet refused, idle or dropped
  HCALL placedCall_ = 0;       // filled in by tapi32 when the call's request completes
  HCALL call_ = 0;             // the call handle once it showed
  DWORD makeCallRequest_ = 0;  // its request, until LINE_REPLY answers it
  std::uint32_t callId_ = 0;   // the dialler's call of now
  std::uint32_t nextCallId_ = 1;
  Win32SerialPort dataChannel_;  // holds the modem port handle of a connected call
};
