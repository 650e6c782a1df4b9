// The telephony of Windows: TAPI 1.4 line functions of tapi32. Its line
// callback runs on the thread that initialised it, while that thread takes
// its messages: the interface thread.
#pragma once
#include <cstdint>

#include "connection/telephony.h"
#include "win32/serial_port_win32.h"

class TapiTelephony final : public Telephony {
 public:
  explicit TapiTelephony(void* instance) : instance_(instance) {}

  std::uint32_t Initialize(LineEventSink& sink, const char* applicationName,
                           std::uint32_t* appHandle, std::uint32_t* deviceCount) override;
  std::uint32_t GetProviderList(std::uint32_t apiVersion, std::uint8_t* record) override;
  std::uint32_t NegotiateApiVersion(std::uint32_t appHandle, std::uint32_t device,
                                    std::uint32_t lowest, std::uint32_t highest,
                                    std::uint32_t* version) override;
  std::uint32_t GetDevCaps(std::uint32_t appHandle, std::uint32_t device, std::uint32_t version,
                           std::uint8_t* record) override;
  std::uint32_t Open(std::uint32_t appHandle, std::uint32_t device, std::uint32_t version,
                     std::uint32_t* line) override;
  std::uint32_t MakeCall(std::uint32_t line, std::uint32_t* call, const char* dialString,
                         const CallParams& params) override;
  std::uint32_t GetDataChannel(std::uint32_t call, SerialDevice** channel) override;
  std::uint32_t GetCallInfo(std::uint32_t call, CallInfo* info) override;
  std::uint32_t Drop(std::uint32_t call) override;
  std::uint32_t DeallocateCall(std::uint32_t call) override;
  std::uint32_t Close(std::uint32_t line) override;
  std::uint32_t Shutdown(std::uint32_t appHandle) override;

 private:
  void* instance_;                // HINSTANCE
  Win32SerialPort dataChannel_;   // holds the modem port handle of a connected call
};
