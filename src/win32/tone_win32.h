// The tone seam on Windows: Beep on a thread of its own, so that neither the
// poll thread nor the interface thread waits the half second of a tone. A
// tone asked for while one is still sounding is dropped.
#pragma once
#include <windows.h>

#include <atomic>

#include "panels/tone.h"

class Win32Tone final : public Tone {
 public:
  // Asks the main window how many tones were asked for (wParam 0) or sounded
  // (wParam 1): the end-to-end driver reads the tone count with it.
  static constexpr UINT kToneCountMessage = WM_APP + 2;

  Win32Tone() = default;
  ~Win32Tone() override { Stop(); }
  Win32Tone(const Win32Tone&) = delete;
  Win32Tone& operator=(const Win32Tone&) = delete;

  // Starts the tone thread; false when it cannot start (tones are then only
  // counted, never sounded).
  bool Start();
  // Ends the thread after the tone it is sounding, if any.
  void Stop();

  void Sound(unsigned frequencyHz, unsigned durationMs) override;

  long Requested() const { return requested_.load(); }
  long Sounded() const { return sounded_.load(); }

 private:
  static DWORD WINAPI ThreadMain(LPVOID self);
  void Run();

  HANDLE thread_ = nullptr;
  HANDLE wake_ = nullptr;  // auto-reset: a tone to sound, or the stop
  std::atomic<bool> busy_{false};
  std::atomic<bool> stop_{false};
  std::atomic<unsigned> frequencyHz_{0};
  std::atomic<unsigned> durationMs_{0};
  std::atomic<long> requested_{0};
  std::atomic<long> sounded_{0};
};
