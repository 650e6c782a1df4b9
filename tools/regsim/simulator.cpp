// Frames in, replies out, plant steps.
#include "simulator.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "link/frame_codec.h"
#include "plant.h"

namespace regsim {
namespace {

// Plays the slave on the line and steps the plant, driven by the caller's clock. Receive feeds the
// framer; a frame ended by its length or by silence goes to EndFrame, which drops it or has Answer
// build a reply in pending_. SendDue writes that reply at once, or later from Advance, in one part
// or two. There is a single pending_, so a request that comes while it is active is dropped as
// busy. The caller should call Advance by NextDeadline, since delayed replies, silence and plant
// steps move only there.
constexpr std::uint32_t kLineNoiseSalt = 0x5A5A1234u;
// Each generator has its own salt, so drawing line noise or corruption does not shift the plant's
// sequence for the same seed.
constexpr std::uint32_t kCorruptDrawSalt = 0x0C0FFEE5u;
// The floor also keeps StepPlant finite: with a step of 0 its deadline would never pass now.
constexpr Micros kMinPlantStep = 1000;
constexpr int kMaxCatchUpSteps = 10;  // after a stall the plant does not race to catch up

}  // namespace

Simulator::Simulator(const SimSettings& settings, ByteSink& sink, FrameLog& log, Micros start)
    : settings_(settings),
      sink_(sink),
      log_(log),
      start_(start),
      next_step_(start + settings.plant_step),
      state_(DefaultSimState()),
      framer_(settings.silent_interval),
      plant_noise_(settings.seed),
      line_noise_(settings.seed ^ kLineNoiseSalt),
      corrupt_draw_(settings.seed ^ kCorruptDrawSalt) {
  // The initializer list used the step as given, so the first deadline is computed again from the
  // raised one.
  settings_.plant_step = std::max(settings_.plant_step, kMinPlantStep);
  next_step_ = start + settings_.plant_step;
}

void Simulator::Receive(const std::uint8_t* bytes, std::size_t count, Micros now) {
  for (std::size_t i = 0; i < count; ++i) {
    // Checked before the push, or a byte arriving after the silence would be joined to the old
    // frame. Bytes of one call share `now`, so requests read together are split by length only.
    if (framer_.SilenceEnded(now)) EndFrame(now);
    if (framer_.Push(bytes[i], now)) EndFrame(now);
  }
}

void Simulator::Advance(Micros now) {
  // A frame ended here is judged before the due reply goes out, so it still counts as busy. The
  // plant moves last, so a reply built in this call shows the values before the step.
  if (framer_.SilenceEnded(now)) EndFrame(now);
  if (pending_.active && now >= pending_.due) SendDue(now);
  StepPlant(now);
}

Micros Simulator::NextDeadline() const {
  // A plant step is always scheduled, so there is a deadline even on an idle line.
  Micros next = next_step_;
  if (framer_.Pending()) next = std::min(next, framer_.SilenceDeadline());
  if (pending_.active) next = std::min(next, pending_.due);
  return next;
}

bool Simulator::SendNoise(std::size_t count, Micros now) {
  std::uint8_t bytes[kMaxFrameLength];
  // Longer requests are cut to the local buffer. The bytes bypass pending_, so they can fall
  // between a reply's head and its tail.
  count = std::min(count, kMaxFrameLength);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = line_noise_.NextByte();
  return Write(bytes, count, kLogNoise, nullptr, now);
}

void Simulator::LogText(const char* kind, const char* text, Micros now) {
  log_.Text(now - start_, kind, text);
}

void Simulator::LogFrame(const char* kind, const std::uint8_t* bytes, std::size_t count,
                         const char* note, Micros now) {
  log_.Frame(now - start_, kind, bytes, count, note);
}

// Sorts out what the held bytes are: a request to answer, or one to drop.
void Simulator::EndFrame(Micros now) {
  const std::uint8_t* frame = framer_.frame();
  const std::size_t length = framer_.length();
  char note[48];
  const char* drop_kind = nullptr;
  const char* drop_note = nullptr;
  // The order matters: the length is checked before the checksum and the address are read, and a
  // damaged frame counts as bad even when the controller is silent or busy.
  if (framer_.overrun()) {
    drop_kind = kLogBad;
    drop_note = "overrun";
  } else if (length < kMinFrameLength) {
    drop_kind = kLogBad;
    drop_note = "too short";
  } else if (!ReplyChecksumValid(frame, length)) {
    drop_kind = kLogBad;
    drop_note = "checksum";
  } else if (frame[0] != settings_.address) {
    std::snprintf(note, sizeof note, "address %02X", frame[0]);
    drop_kind = kLogIgnored;
    drop_note = note;
  } else if (!RequestLengthMatches(frame, length)) {
    drop_kind = kLogBad;
    drop_note = "length";
  } else if (faults_.silent) {
    drop_kind = kLogIgnored;
    drop_note = "silent";
  } else if (pending_.active) {
    drop_kind = kLogIgnored;
    drop_note = "busy";
  }

  if (drop_kind == nullptr) {
    // Logged before Answer, which may write the reply at once, so the log keeps request before
    // reply.
    ++counters_.in;
    LogFrame(kLogIn, frame, length, nullptr, now);
    Answer(frame, length, now);
  } else {
    ++(drop_kind == kLogBad ? counters_.bad : counters_.ignored);
    LogFrame(drop_kind, frame, length, drop_note, now);
  }
  // frame points into the framer's buffer, so clearing has to wait until the answer and the log
  // are done.
  framer_.Clear();
}

// The lasting delay of the replies to this request's function (and first
// register), 0 when none applies.
Micros DelayOfFunction(const ReplyFaults& faults, const std::uint8_t* request, std::size_t length) {
  // A negative delay_function switches this off, and a negative delay_register matches any
  // register. Bytes 00 13 after the function code give register 19.
  if (faults.delay_function < 0 || length < 4 || request[1] != faults.delay_function) return 0;
  const long first = (static_cast<long>(request[2]) << 8) | request[3];
  if (faults.delay_register >= 0 && first != faults.delay_register) return 0;
  return faults.delay_function_by;
}

// Builds the reply, applies the armed faults to it and sends it or holds it.
void Simulator::Answer(const std::uint8_t* request, std::size_t length, Micros now) {
  // Overwriting is allowed because EndFrame lets no request through while a reply is active.
  PendingReply& p = pending_;
  // The exception replaces BuildReply, so this request does not touch state_.
  if (faults_.exception_next != 0) {
    p.length = BuildExceptionReply(request[0], request[1], faults_.exception_next, p.bytes);
    faults_.exception_next = 0;
  } else {
    p.length = BuildReply(state_, request, length, p.bytes);
  }
  int note_used = 0;
  p.note[0] = '\0';
  auto add_note = [&](const char* text) {
    // snprintf returns the length it wanted, so note_used can pass the buffer's end; without this
    // test the remaining size would wrap around.
    if (note_used >= static_cast<int>(sizeof p.note)) return;
    note_used +=
        std::snprintf(p.note + note_used, sizeof p.note - static_cast<std::size_t>(note_used),
                      "%s%s", note_used > 0 ? ", " : "", text);
  };
  if (faults_.corrupt_next) {
    p.bytes[p.length - 2] ^= 0xFF;
    p.bytes[p.length - 1] ^= 0xFF;
    faults_.corrupt_next = false;
    add_note("checksum corrupted");
  }
  if (faults_.flip_bit_next >= 0) {
    // Bit 19 is bit 3 of byte 2, mask 08h. The fault is used up even when the bit lies beyond the
    // reply.
    const auto bit = static_cast<std::size_t>(faults_.flip_bit_next);
    faults_.flip_bit_next = -1;
    if (bit / 8 < p.length) {
      p.bytes[bit / 8] = static_cast<std::uint8_t>(p.bytes[bit / 8] ^ (1u << (bit % 8)));
      char text[32];
      std::snprintf(text, sizeof text, "bit %zu flipped", bit);
      add_note(text);
    }
  }
  // The draw is 0..99, so 30 hits on 0..29 and 100 hits each time. At 0 nothing is drawn.
  if (faults_.corrupt_percent > 0 &&
      corrupt_draw_.Next() % 100u < static_cast<std::uint32_t>(faults_.corrupt_percent)) {
    p.bytes[p.length - 2] ^= 0xFF;
    p.bytes[p.length - 1] ^= 0xFF;
    add_note("checksum corrupted");
  }
  AddNoise(p, faults_.noise_before_next, faults_.noise_after_next);
  if (faults_.noise_before_next + faults_.noise_after_next > 0) {
    char text[48];
    std::snprintf(text, sizeof text, "noise %zu before, %zu after", faults_.noise_before_next,
                  faults_.noise_after_next);
    add_note(text);
    faults_.noise_before_next = 0;
    faults_.noise_after_next = 0;
  }
  // Applied after the noise, so noise in front counts: with 4 noise bytes before the reply, a
  // limit of 6 leaves 2 bytes of the reply itself. 0 is a valid limit; -1 means off.
  if (faults_.short_next >= 0) {
    const std::size_t whole = p.length;
    p.length = std::min(p.length, static_cast<std::size_t>(faults_.short_next));
    faults_.short_next = -1;
    char text[32];
    std::snprintf(text, sizeof text, "short %zu of %zu", p.length, whole);
    add_note(text);
  }
  p.head = p.length;
  p.tail_delay = 0;
  if (faults_.late_tail > 0) {
    // With 41 bytes and a tail of 5, the head is 36. A tail as long as the reply leaves an empty
    // head.
    p.head = p.length - std::min(p.length, faults_.late_tail_bytes);
    p.tail_delay = faults_.late_tail;
    faults_.late_tail = 0;
  }
  p.sent = 0;
  p.head_done = false;
  // The one-time delay and the lasting one add up.
  p.due = now + faults_.delay_next + DelayOfFunction(faults_, request, length);
  faults_.delay_next = 0;
  p.active = true;
  if (p.due <= now) SendDue(now);
}

// Random line bytes around the reply, cut to what one write can hold.
void Simulator::AddNoise(PendingReply& p, std::size_t before, std::size_t after) {
  // Leading noise gets the free room first and trailing noise what remains. The length must not
  // exceed kMaxFrameLength, or the unsigned subtraction wraps.
  before = std::min(before, kMaxFrameLength - p.length);
  if (before > 0) {
    std::memmove(p.bytes + before, p.bytes, p.length);
    for (std::size_t i = 0; i < before; ++i) p.bytes[i] = line_noise_.NextByte();
    p.length += before;
  }
  after = std::min(after, kMaxFrameLength - p.length);
  for (std::size_t i = 0; i < after; ++i) p.bytes[p.length++] = line_noise_.NextByte();
}

void Simulator::SendDue(Micros now) {
  PendingReply& p = pending_;
  const bool first = !p.head_done;
  const std::size_t end = first ? p.head : p.length;
  char note[160];
  if (first && end < p.length) {
    std::snprintf(note, sizeof note, "%s%shead, tail in %lld ms", p.note, p.note[0] ? ", " : "",
                  static_cast<long long>(p.tail_delay / 1000));
  } else if (!first) {
    std::snprintf(note, sizeof note, "late tail");
  } else {
    std::snprintf(note, sizeof note, "%s", p.note);
  }
  // An empty head is skipped, but a reply cut to nothing still goes to Write so that it is logged.
  if (end > p.sent || p.length == 0) {
    Write(p.bytes + p.sent, end - p.sent, kLogOut, note[0] ? note : nullptr, now);
  }
  // Advances past the whole part even if the device took less; the rest is not sent again.
  p.sent = end;
  p.head_done = true;
  if (p.sent < p.length) {
    // The tail's delay runs from the moment the head was written, not from the request.
    p.due = now + p.tail_delay;
  } else {
    p.active = false;
  }
}

// One write of the device, logged with exactly the bytes it took.
bool Simulator::Write(const std::uint8_t* bytes, std::size_t count, const char* kind,
                      const char* note, Micros now) {
  // Zero bytes never reach the sink, yet they count as a full write.
  const long written = count == 0 ? 0 : sink_.WriteOnce(bytes, count);
  if (written < 0) {
    LogFrame(kLogInfo, bytes, count, "write failed, device gone", now);
    return false;
  }
  // Counts writes, not replies: a head and its late tail make two, and noise counts too.
  ++counters_.out;
  const auto taken = static_cast<std::size_t>(written);
  if (taken == count) {
    LogFrame(kind, bytes, count, note, now);
    return true;
  }
  char partial[128];
  std::snprintf(partial, sizeof partial, "%s%sdevice took %zu of %zu", note ? note : "",
                note ? ", " : "", taken, count);
  LogFrame(kind, bytes, taken, partial, now);
  return false;
}

void Simulator::StepPlant(Micros now) {
  int steps = 0;
  while (now >= next_step_) {
    if (settings_.plant_running) {
      AdvancePlant(state_, plant_noise_, settings_.plant_noise ? 1.0f : 0.0f,
                   static_cast<double>(settings_.plant_step) / 1e6);
    }
    // Moves on even with the plant stopped, or this loop would not end.
    next_step_ += settings_.plant_step;
    // With a 100 ms step, a 5 s stall runs 10 steps; the next is then due 100 ms from now and the
    // rest are skipped.
    if (++steps >= kMaxCatchUpSteps) next_step_ = std::max(next_step_, now + settings_.plant_step);
  }
}

}  // namespace regsim
