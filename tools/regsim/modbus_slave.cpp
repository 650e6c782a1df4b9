// Requests of functions 2, 3, 4, 5, 6 and 16 against the register map.
#include "modbus_slave.h"

#include <cstring>

#include "link/frame_codec.h"
#include "link/modbus_function.h"
#include "plant.h"

namespace regsim {
namespace {

using namespace modbus;

// Address, function, two 16-bit words and the two checksum bytes: 1 + 1 + 4 + 2.
constexpr std::size_t kFixedRequestLength = 8;   // functions 1 to 6
constexpr std::size_t kMultipleWriteHeader = 7;  // address .. byte count
constexpr unsigned kMaxReadBits = 2000;
// 125 registers make a reply of 3 + 250 + 2 = 255 bytes, which still fits kMaxFrameLength.
constexpr unsigned kMaxReadRegisters = 125;
constexpr unsigned kMaxWriteRegisters = 123;

// Modbus sends the high byte of a word first: 01 2C is 300.
std::uint16_t Word(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

void PutWord(std::uint16_t value, std::uint8_t* bytes) {
  bytes[0] = static_cast<std::uint8_t>(value >> 8);
  bytes[1] = static_cast<std::uint8_t>(value);
}

// The request's first item and quantity (functions 2, 3, 4 and 16).
struct ItemRange {
  unsigned first;
  unsigned count;
  // Meaningful only for a count of at least 1, as a count of 0 would give the address before
  // `first`; the handlers check the count first. The sum is made in unsigned, so first 65535 with
  // count 2 gives 65536 and does not wrap to 0.
  unsigned last() const { return first + count - 1; }
};

ItemRange RangeOf(const std::uint8_t* request) {
  return {Word(request + 2), Word(request + 4)};
}

// Writes a reply front to back: the constructor copies address and function from the request, Byte
// and Register append, and Finish adds the checksum. Finish has to come last, since the checksum
// covers what was appended before it. No capacity is checked here; the limits on the quantity keep
// the reply within its buffer.
class ReplyBuilder {
 public:
  ReplyBuilder(const std::uint8_t* request, std::uint8_t* reply) : reply_(reply) {
    reply_[0] = request[0];
    reply_[1] = request[1];
    length_ = 2;
  }
  void Byte(unsigned value) { reply_[length_++] = static_cast<std::uint8_t>(value); }
  void Register(std::uint16_t value) {
    PutWord(value, reply_ + length_);
    length_ += 2;
  }
  std::size_t Finish() { return AppendCrc(reply_, length_); }

 private:
  std::uint8_t* reply_;
  std::size_t length_;
};

std::size_t Exception(const std::uint8_t* request, std::uint8_t code, std::uint8_t* reply) {
  return BuildExceptionReply(request[0], request[1], code, reply);
}

// A successful single write is answered with the request itself. The copy includes the request's
// checksum, which is still right because no byte changes.
std::size_t Echo(const std::uint8_t* request, std::size_t length, std::uint8_t* reply) {
  std::memcpy(reply, request, length);
  return length;
}

std::size_t ReadDiscreteInputs(const SimState& state, const std::uint8_t* request,
                               std::uint8_t* reply) {
  const ItemRange range = RangeOf(request);
  if (range.count < 1 || range.count > kMaxReadBits) {
    return Exception(request, kIllegalDataValue, reply);
  }
  // There is a single discrete input, so both ends of the range must be that input; a quantity of
  // 2 is an illegal address even when it starts there.
  if (range.first != kMainsInput || range.last() != kMainsInput) {
    return Exception(request, kIllegalDataAddress, reply);
  }
  ReplyBuilder out(request, reply);
  // The byte count of the data; the input's state then stands in the lowest bit of that one byte.
  out.Byte(1);
  out.Byte(state.mains != 0 ? 1 : 0);
  return out.Finish();
}

// Serves functions 3 and 4, which differ only in the table: `in_table` tells whether an address
// exists and `value` fetches its register.
template <typename InTable, typename Value>
std::size_t ReadRegisters(const SimState& state, const std::uint8_t* request, std::uint8_t* reply,
                          InTable in_table, Value value) {
  const ItemRange range = RangeOf(request);
  if (range.count < 1 || range.count > kMaxReadRegisters) {
    return Exception(request, kIllegalDataValue, reply);
  }
  // Only the two ends are tested, which covers the addresses between them as long as the table has
  // no gaps.
  if (!in_table(range.first) || !in_table(range.last())) {
    return Exception(request, kIllegalDataAddress, reply);
  }
  ReplyBuilder out(request, reply);
  out.Byte(range.count * 2);
  for (unsigned address = range.first; address <= range.last(); ++address) {
    out.Register(value(state, static_cast<std::uint16_t>(address)));
  }
  return out.Finish();
}

std::size_t WriteSingleCoil(SimState& state, const std::uint8_t* request, std::size_t length,
                            std::uint8_t* reply) {
  const std::uint16_t coil = Word(request + 2);
  const std::uint16_t value = Word(request + 4);
  // A coil is written with FF00 for on and 0000 for off; other values are refused before the coil
  // address is looked at.
  if (value != 0xFF00 && value != 0x0000) return Exception(request, kIllegalDataValue, reply);
  const bool on = value == 0xFF00;
  if (coil >= kFirstValveCoil && coil <= kLastValveCoil) {
    CommandValve(state, coil, on);
  } else if (coil == kSvrlStepCoil) {
    StepSvrl(state, on);
  } else {
    return Exception(request, kIllegalDataAddress, reply);
  }
  return Echo(request, length, reply);
}

std::size_t WriteSingleRegister(SimState& state, const std::uint8_t* request, std::size_t length,
                                std::uint8_t* reply) {
  const std::uint16_t address = Word(request + 2);
  const std::uint16_t value = Word(request + 4);
  if (!IsHoldingRegister(address)) return Exception(request, kIllegalDataAddress, reply);
  // Asked only after the address is known to be a holding register, so an unknown address gets the
  // address exception whatever its value.
  if (!HoldingValueAccepted(address, value)) return Exception(request, kIllegalDataValue, reply);
  SetHoldingRegister(state, address, value);
  return Echo(request, length, reply);
}

std::size_t WriteMultipleRegisters(SimState& state, const std::uint8_t* request,
                                   std::uint8_t* reply) {
  const ItemRange range = RangeOf(request);
  const unsigned byte_count = request[6];
  // The byte count has to agree with the quantity: 3 registers need 6. RequestLengthMatches tied
  // the frame length to the same byte count, so the loops below read only bytes of this frame.
  if (range.count < 1 || range.count > kMaxWriteRegisters || byte_count != range.count * 2) {
    return Exception(request, kIllegalDataValue, reply);
  }
  if (!IsHoldingRegister(range.first) || !IsHoldingRegister(range.last())) {
    return Exception(request, kIllegalDataAddress, reply);
  }
  const std::uint8_t* values = request + kMultipleWriteHeader;
  for (unsigned i = 0; i < range.count; ++i) {  // all or nothing
    if (!HoldingValueAccepted(static_cast<std::uint16_t>(range.first + i), Word(values + 2 * i))) {
      return Exception(request, kIllegalDataValue, reply);
    }
  }
  for (unsigned i = 0; i < range.count; ++i) {
    SetHoldingRegister(state, static_cast<std::uint16_t>(range.first + i), Word(values + 2 * i));
  }
  // The reply to a multiple write repeats the first address and the quantity but not the values: 2
  // + 4 + 2 = 8 bytes.
  ReplyBuilder out(request, reply);
  out.Register(static_cast<std::uint16_t>(range.first));
  out.Register(static_cast<std::uint16_t>(range.count));
  return out.Finish();
}

}  // namespace

// For functions 1 to 6 the function code is enough. A multiple write needs its seventh byte, the
// byte count: two registers carry 4 data bytes, so the request is 7 + 4 + 2 = 13 bytes long.
std::size_t ExpectedRequestLength(const std::uint8_t* frame, std::size_t have) {
  if (have < 2) return 0;
  const std::uint8_t function = frame[1];
  if (function >= 0x01 && function <= kWriteSingleRegister) return kFixedRequestLength;
  if (function == kWriteMultipleCoils || function == kWriteMultipleRegisters) {
    if (have < kMultipleWriteHeader) return 0;
    return kMultipleWriteHeader + frame[6] + 2;
  }
  return 0;
}

bool RequestLengthMatches(const std::uint8_t* frame, std::size_t length) {
  if (length < kMinFrameLength) return false;
  const std::size_t expected = ExpectedRequestLength(frame, length);
  // A multiple write shorter than its header has no length yet: it is cut,
  // not a request of unknown length, and its registers would come from
  // whatever an earlier frame left in the buffer.
  const bool multipleWrite = frame[1] == kWriteMultipleCoils || frame[1] == kWriteMultipleRegisters;
  // A function of unknown layout passes at any length from the minimum up, so that BuildReply can
  // answer it with an illegal function exception.
  if (expected == 0) return !multipleWrite;
  return expected == length;
}

// The handlers read the request at fixed offsets without looking at the length, so
// RequestLengthMatches must have accepted the frame first.
std::size_t BuildReply(SimState& state, const std::uint8_t* request, std::size_t length,
                       std::uint8_t* reply) {
  switch (request[1]) {
    case kReadDiscreteInputs:
      return ReadDiscreteInputs(state, request, reply);
    case kReadHoldingRegisters:
      return ReadRegisters(
          state, request, reply, [](unsigned a) { return IsHoldingRegister(a); }, HoldingRegister);
    case kReadInputRegisters:
      return ReadRegisters(
          state, request, reply, [](unsigned a) { return IsInputRegister(a); }, InputRegister);
    case kWriteSingleCoil:
      return WriteSingleCoil(state, request, length, reply);
    case kWriteSingleRegister:
      return WriteSingleRegister(state, request, length, reply);
    case kWriteMultipleRegisters:
      return WriteMultipleRegisters(state, request, reply);
    // Functions 1 and 15 end here too: their length is known, but the slave does not serve them.
    default:
      return Exception(request, kIllegalFunction, reply);
  }
}

std::size_t BuildExceptionReply(std::uint8_t address, std::uint8_t function, std::uint8_t code,
                                std::uint8_t* reply) {
  reply[0] = address;
  // The top bit marks an exception: a refused function 04 comes back as 84.
  reply[1] = static_cast<std::uint8_t>(function | 0x80);
  reply[2] = code;
  return AppendCrc(reply, 3);
}

// The buffer needs two free bytes after `length`. The high byte goes out first, so FrameCrc has to
// return the checksum with the byte Modbus sends first on top.
std::size_t AppendCrc(std::uint8_t* frame, std::size_t length) {
  const std::uint16_t crc = FrameCrc(frame, length);
  frame[length] = static_cast<std::uint8_t>(crc >> 8);
  frame[length + 1] = static_cast<std::uint8_t>(crc);
  return length + 2;
}

}  // namespace regsim
