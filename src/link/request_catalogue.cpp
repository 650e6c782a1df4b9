// The 16 request kinds as one table of Modbus requests, and the building of a
// kind's frame from the values it carries.
#include "link/request_catalogue.h"

#include <cassert>
#include <cstddef>
#include <cstdint>

#include "link/frame_codec.h"
#include "link/modbus_function.h"
#include "link/register_map.h"

namespace {

using namespace modbus;

// A 16-bit word of the request header: fixed, or made from an argument.
enum class WordSource : std::uint8_t {
  Fixed,
  FirstArgumentLow,    // high byte 0, low byte the first argument
  SecondArgumentHigh,  // high byte the second argument, low byte 0
};

struct Word {
  WordSource source;
  std::uint16_t fixed;
};

constexpr Word Fixed(std::uint16_t value) {
  return {WordSource::Fixed, value};
}
constexpr Word FirstArgumentLow() {
  return {WordSource::FirstArgumentLow, 0};
}
constexpr Word SecondArgumentHigh() {
  return {WordSource::SecondArgumentHigh, 0};
}

// A value of a multiple write, by its type on the wire.
constexpr ValueType Float() {
  return ValueType::Float;
}
constexpr ValueType Int() {
  return ValueType::Int16;
}

constexpr int kMaxFieldValues = kMaxRequestValues;

// Traits of a row: a read, the session's probe, or a command of a group.
struct RowTraits {
  const char* name;
  CommandGroup group;
  RingId ring;
  bool sentWithoutSession;
};
constexpr RowTraits Read(const char* name) {
  return {name, CommandGroup::None, RingId::Main, false};
}
constexpr RowTraits Command(const char* name, CommandGroup group) {
  return {name, group, RingId::Main, false};
}

struct CatalogueRow {
  RequestKind kind;
  RowTraits traits;
  std::uint8_t function;
  Word address;  // start address, coil address or register address
  Word second;   // quantity for reads and multiple writes, else the value written
  ValueType fields[kMaxFieldValues];  // multiple writes only, in wire order
};

using G = CommandGroup;
// The probe that opens a session, sent while none is open.
constexpr RowTraits kSessionProbe{"RemoteConnect", G::None, RingId::Main, true};
// The PA setpoints may be sent while no session is open as well.
constexpr RowTraits kPaSetpoints{"WritePaRefs", G::PaSetpoints, RingId::Main, true};
// The filter settings wait in the deferred ring, behind the parameters of
// the same press.
constexpr RowTraits kFilterSettings{"WriteFilterSettings", G::FilterSettings, RingId::Deferred,
                                    false};

using K = RequestKind;

constexpr CatalogueRow kCatalogue[kRequestKindCount] = {
    {K::RemoteConnect,
     kSessionProbe,
     kReadInputRegisters,
     Fixed(reg::kSessionProbe),
     Fixed(reg::kSessionProbeRegisters),
     {}},
    {K::WritePaRefs,
     kPaSetpoints,
     kWriteMultipleRegisters,
     Fixed(reg::kPaSetpoints),
     Fixed(reg::kPaSetpointRegisters),
     {Float(), Float()}},
    {K::WriteQaRefs,
     Command("WriteQaRefs", G::QaSetpoints),
     kWriteMultipleRegisters,
     Fixed(reg::kQaSetpoints),
     Fixed(reg::kQaSetpointRegisters),
     {Float(), Float(), Float()}},
    {K::WriteQmRefs,
     Command("WriteQmRefs", G::QmSetpoints),
     kWriteMultipleRegisters,
     Fixed(reg::kQmSetpoints),
     Fixed(reg::kQmSetpointRegisters),
     {Float(), Float(), Float(), Float()}},
    {K::WriteRegime,
     Command("WriteRegime", G::Mode),
     kWriteSingleRegister,
     Fixed(reg::kControlMode),
     FirstArgumentLow(),
     {}},
    {K::SvrlStepUp,
     Command("SvrlStepUp", G::SvrlStep),
     kWriteSingleCoil,
     Fixed(reg::kSvrlStepCoil),
     Fixed(reg::kCoilOn),
     {}},
    {K::SvrlStepDown,
     Command("SvrlStepDown", G::SvrlStep),
     kWriteSingleCoil,
     Fixed(reg::kSvrlStepCoil),
     Fixed(reg::kCoilOff),
     {}},
    // The valve number is the coil address: valve 1 is coil 0001h.
    {K::WriteValve,
     Command("WriteValve", G::Valve),
     kWriteSingleCoil,
     FirstArgumentLow(),
     SecondArgumentHigh(),
     {}},
    {K::ReadMeasurements,
     Read("ReadMeasurements"),
     kReadInputRegisters,
     Fixed(reg::kMeasurementBlock),
     Fixed(reg::kMeasurementRegisters),
     {}},
    {K::ReadRefs,
     Read("ReadRefs"),
     kReadHoldingRegisters,
     Fixed(reg::kPaSetpoints),
     Fixed(reg::kAllSetpointRegisters),
     {}},
    {K::ReadPowerStatus,
     Read("ReadPowerStatus"),
     kReadDiscreteInputs,
     Fixed(reg::kPowerStatusInput),
     Fixed(reg::kPowerStatusInputs),
     {}},
    {K::ReadParameters,
     Read("ReadParameters"),
     kReadHoldingRegisters,
     Fixed(reg::kParameters),
     Fixed(reg::kParametersWithSwitch),
     {}},
    {K::WriteParameters,
     Command("WriteParameters", G::Parameters),
     kWriteMultipleRegisters,
     Fixed(reg::kParameters),
     Fixed(reg::kParameterRegisters),
     {Float(), Float(), Float(), Float(), Float(), Int(), Int(), Int(), Int(), Int(), Int(), Int(),
      Int()}},
    {K::WriteFilterSwitch,
     Command("WriteFilterSwitch", G::FilterSwitch),
     kWriteSingleRegister,
     Fixed(reg::kFilterSwitch),
     FirstArgumentLow(),
     {}},
    {K::ReadFilterSettings,
     Read("ReadFilterSettings"),
     kReadHoldingRegisters,
     Fixed(reg::kFilterSettings),
     Fixed(reg::kFilterSettingRegisters),
     {}},
    {K::WriteFilterSettings,
     kFilterSettings,
     kWriteMultipleRegisters,
     Fixed(reg::kFilterSettings),
     Fixed(reg::kFilterSettingRegisters),
     {Int(), Int(), Int(), Float()}},
};

constexpr std::uint32_t RegistersOfFields(const CatalogueRow& row) {
  std::uint32_t registers = 0;
  for (const ValueType field : row.fields) {
    if (field == ValueType::Float) registers += 2;
    if (field == ValueType::Int16) registers += 1;
  }
  return registers;
}

// Standard replies: a read of N registers is 5 + 2N bytes, a read of N
// discrete inputs 5 + ceil(N / 8), every write an 8-byte echo.
constexpr std::uint32_t ReplyLengthOf(const CatalogueRow& row) {
  const std::uint32_t quantity = row.second.fixed;
  switch (row.function) {
    case kReadDiscreteInputs:
      return 5 + (quantity + 7) / 8;
    case kReadHoldingRegisters:
    case kReadInputRegisters:
      return 5 + 2 * quantity;
    default:
      return 8;
  }
}

// Address and function code, two header words, for multiple writes the byte
// count and the values, then the checksum.
constexpr std::uint32_t FrameLengthOf(const CatalogueRow& row) {
  const std::uint32_t values =
      row.function == kWriteMultipleRegisters ? 1u + 2u * row.second.fixed : 0u;
  return 2 + 4 + values + 2;
}

constexpr bool IsWriteFunction(std::uint8_t function) {
  return function == kWriteSingleCoil || function == kWriteSingleRegister ||
         function == kWriteMultipleRegisters;
}

constexpr bool CatalogueIsConsistent() {
  for (int i = 0; i < kRequestKindCount; ++i) {
    const CatalogueRow& row = kCatalogue[i];
    if (static_cast<int>(row.kind) != i + 1) return false;
    const bool multiple = row.function == kWriteMultipleRegisters;
    // The quantity of a multiple write is the registers its values fill.
    if (multiple && row.second.fixed != RegistersOfFields(row)) return false;
    if (!multiple && RegistersOfFields(row) != 0) return false;
    if (FrameLengthOf(row) > kRequestFrameCapacity) return false;
    // Every command is a write; the only write that is none opens no session.
    if (row.traits.group != CommandGroup::None && !IsWriteFunction(row.function)) return false;
    if (ReplyLengthOf(row) > kReplyBufferCapacity) return false;
  }
  return true;
}
static_assert(CatalogueIsConsistent(), "request catalogue rows disagree with their quantities");

// Appends to a frame buffer, never beyond its capacity.
class FrameWriter {
 public:
  explicit FrameWriter(std::uint8_t (&frame)[kRequestFrameCapacity]) : frame_(frame) {}

  void Byte(std::uint8_t value) {
    assert(length_ < kRequestFrameCapacity);
    if (length_ < kRequestFrameCapacity) frame_[length_++] = value;
  }
  void Bytes(const std::uint8_t* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) Byte(values[i]);
  }
  void Word16(std::uint16_t value) {
    Byte(static_cast<std::uint8_t>(value >> 8));
    Byte(static_cast<std::uint8_t>(value));
  }
  void Checksum() {
    const std::uint16_t crc = FrameCrc(frame_, length_);
    Word16(crc);  // its high half goes first
  }
  std::uint32_t Length() const { return static_cast<std::uint32_t>(length_); }

 private:
  std::uint8_t (&frame_)[kRequestFrameCapacity];
  std::size_t length_ = 0;
};

std::uint16_t WordValue(const Word& word, std::uint8_t firstArgument, std::uint8_t secondArgument) {
  switch (word.source) {
    case WordSource::FirstArgumentLow:
      return firstArgument;
    case WordSource::SecondArgumentHigh:
      return static_cast<std::uint16_t>(secondArgument << 8);
    case WordSource::Fixed:
      break;
  }
  return word.fixed;
}

// The value at `index` as the row's type; a missing value is sent as zero.
void AppendValue(ValueType type, const RequestValues& values, int index, FrameWriter& writer) {
  const bool given = index < values.count && values.values[index].type != ValueType::None;
  const RequestValue value = given ? values.values[index] : RequestValue{};
  assert(!given || value.type == type);
  if (type == ValueType::Float) {
    std::uint8_t wire[4];
    EncodeFloat(value.type == ValueType::Float ? value.real : 0.0f, wire);
    writer.Bytes(wire, sizeof wire);
  } else if (type == ValueType::Int16) {
    std::uint8_t wire[2];
    EncodeInt16(value.type == ValueType::Int16 ? value.word : 0, wire);
    writer.Bytes(wire, sizeof wire);
  }
}

}  // namespace

void BuildRequest(RequestKind kind, std::uint8_t firstArgument, std::uint8_t secondArgument,
                  const RequestValues& values, RequestSlot& slot) {
  const int code = static_cast<int>(kind);
  assert(IsValidRequestKind(code));
  slot.kind = kind;
  if (!IsValidRequestKind(code)) {
    slot.frameLength = 0;
    slot.replyLength = 0;
    return;
  }
  const CatalogueRow& row = kCatalogue[code - 1];

  FrameWriter writer(slot.frame);
  writer.Byte(values.address);
  writer.Byte(row.function);
  writer.Word16(WordValue(row.address, firstArgument, secondArgument));
  writer.Word16(WordValue(row.second, firstArgument, secondArgument));
  if (row.function == kWriteMultipleRegisters) {
    writer.Byte(static_cast<std::uint8_t>(2 * row.second.fixed));
    for (int i = 0; i < kMaxFieldValues; ++i) AppendValue(row.fields[i], values, i, writer);
  }
  writer.Checksum();
  assert(writer.Length() == FrameLengthOf(row));

  slot.frameLength = writer.Length();
  slot.replyLength = ReplyLengthOf(row);
}

std::uint32_t ExpectedReplyLength(RequestKind kind) {
  const int code = static_cast<int>(kind);
  return IsValidRequestKind(code) ? ReplyLengthOf(kCatalogue[code - 1]) : 0;
}

int ValueTypesOfRequest(RequestKind kind, ValueType* types, int capacity) {
  const int code = static_cast<int>(kind);
  if (!IsValidRequestKind(code)) return 0;
  int count = 0;
  for (const ValueType field : kCatalogue[code - 1].fields) {
    if (field != ValueType::None && count < capacity) types[count++] = field;
  }
  return count;
}

RequestTraits TraitsOf(RequestKind kind) {
  const int code = static_cast<int>(kind);
  assert(IsValidRequestKind(code));
  if (!IsValidRequestKind(code))
    return {"?", false, false, RingId::Main, false, CommandGroup::None};
  const CatalogueRow& row = kCatalogue[code - 1];
  return {row.traits.name, IsWriteFunction(row.function), row.traits.group != CommandGroup::None,
          row.traits.ring, row.traits.sentWithoutSession, row.traits.group};
}

const char* RequestKindName(RequestKind kind) {
  const int code = static_cast<int>(kind);
  return IsValidRequestKind(code) ? kCatalogue[code - 1].traits.name : "?";
}
