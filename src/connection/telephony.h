// The telephony seam: the line devices a modem call can use. The modem
// connection fills it in; until then a computer without usable modems
// reports none.
#pragma once
#include <cstddef>

class Telephony {
 public:
  virtual ~Telephony() = default;
  // Start-up: initialise with the application name; false with the failing
  // step's prefix and the error's name when a step fails.
  virtual bool Initialize(const char* applicationName, const char** failedStep,
                          const char** errorName) = 0;
  virtual int LineDeviceCount() const = 0;
  // The name of line device `index` for the device list, cut to capacity - 1.
  virtual bool LineDeviceName(int index, char* buffer, std::size_t capacity) = 0;
  // "Ok" with a modem entry selected: opens the line of modem `modemIndex`
  // (its position in the device list minus 2) and places the call to the
  // number field's number; the outcome arrives later as line events. A line
  // that cannot be opened ends the program. Nothing until the modem
  // connection provides it.
  virtual void OpenLineAndDial(int modemIndex) { static_cast<void>(modemIndex); }
  // Drops the call and closes the line, each only if held.
  virtual void DropCallAndCloseLine() = 0;
  virtual void Shutdown() = 0;
};
