// The tone generator: the failure tone of the measurement replies. Win32:
// win32/tone_win32 (Beep on a thread of its own, so the caller never waits
// for the tone). Host: tests/fakes/recording_tone.h.
#pragma once

class Tone {
 public:
  virtual ~Tone() = default;
  // Starts a tone and returns at once. A tone asked for while one is still
  // sounding is dropped: the operator hears one tone per failure reply, and
  // the replies come seconds apart.
  virtual void Sound(unsigned frequencyHz, unsigned durationMs) = 0;
};

// The failure tone: 1500 Hz for 500 ms.
constexpr unsigned kFailureToneHz = 1500;
constexpr unsigned kFailureToneMs = 500;
