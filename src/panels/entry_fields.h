// The entry fields: the StoredText of each numeric field with the value it
// stands for, the sources of the request frames, and the check and restore
// that run when a field's text changes or a field loses the focus.
#pragma once
#include <cstddef>
#include <cstdint>

#include "link/request_kind.h"
#include "link/request_sources.h"
#include "link/signal_flag.h"
#include "panels/address_text.h"
#include "panels/entry_masks.h"
#include "screen/controls.h"

constexpr int kNumericFieldCount = 26;

// StoredText per numeric field: the last text that passed its mask, or the
// last decimal read-back; empty at start, and emptied by a read-back that is
// no number ("nan", "inf", "-inf"), which no send may carry. Beside each
// text, its value as a write carries it, read once when the text is stored;
// a field with no text has no value. Interface thread only.
class StoredTexts {
 public:
  StoredTexts();
  // Never null; empty for a control that is not a numeric field.
  const char* Get(int control) const;
  // Keeps at most kStoredTextCapacity - 1 characters; ignored for a control
  // that is not a numeric field.
  void Set(int control, const char* text);
  // A read-back that is no number: the StoredText is emptied, and `text` is
  // what a refused keystroke or a lost focus shows again, until a text is
  // stored.
  void SetNotANumber(int control, const char* text);
  // What the field shows when its text is refused: the StoredText, or the
  // read-back that is no number when nothing is stored. Never null.
  const char* RevertText(int control) const;
  // The value of the StoredText; none when nothing is stored.
  RequestValue Value(int control) const;
  // The text the controller last reported for the field, whether stored or
  // not; empty before the session's first read-back. The value a command
  // changes, for the journal.
  const char* ReadBack(int control) const;
  void SetReadBack(int control, const char* text);
  // A new session: what an earlier one read is no value of this controller.
  void ForgetReadBacks();

 private:
  int SlotOf(int control) const;
  signed char slotOfControl_[kControlCount];
  char texts_[kNumericFieldCount][kStoredTextCapacity] = {};
  char notANumber_[kNumericFieldCount][kStoredTextCapacity] = {};
  char readBacks_[kNumericFieldCount][kStoredTextCapacity] = {};
  RequestValue values_[kNumericFieldCount] = {};
};

// What an operator's command is built from: the values of its request, and
// the stored texts that its send check compares with the fields.
class CommandSources : public RequestSources {
 public:
  // Never null; empty when nothing has been stored.
  virtual const char* StoredText(int control) const = 0;
  // What the controller last reported for the field; never null, empty
  // when it is not known.
  virtual const char* ReadBackText(int control) const = 0;
};

// What the request frames are built from: the address byte and the values of
// the stored field texts.
class FieldTextSources final : public CommandSources {
 public:
  FieldTextSources(const AddressText& address, const StoredTexts& stored)
      : address_(address), stored_(stored) {}
  RequestValues ValuesOf(RequestKind kind) const override;
  const char* StoredText(int control) const override { return stored_.Get(control); }
  const char* ReadBackText(int control) const override { return stored_.ReadBack(control); }

 private:
  const AddressText& address_;
  const StoredTexts& stored_;
};

// The read-back that a reply is writing into a field at this moment.
struct ReadBackInFlight {
  int field = -1;
  const char* text = nullptr;
};

// Told of a read-back a numeric field shows but does not store: not a
// number, or outside what the field's mask takes (the event journal).
class ReadBackObserver {
 public:
  virtual ~ReadBackObserver() = default;
  virtual void ReadBackRefused(int field, const char* text, bool number) = 0;
};

struct EntryFieldContext {
  Controls& controls;
  const SignalFlag& connect;  // ConnectEvent: texts are examined only while set
  AddressText& address;
  StoredTexts& stored;
  ReadBackInFlight readBack{};
  ReadBackObserver* readBackObserver = nullptr;
};

// EN_UPDATE of an entry field: the field's text against its mask.
void CheckFieldText(EntryFieldContext& context, int field);
// EN_KILLFOCUS of an entry field: a numeric field shows its StoredText again.
void RestoreFieldText(EntryFieldContext& context, int field);

// A value the controller reported, written into numeric field `field` by a
// reply (interface thread). The masks govern what the operator types: a
// read-back is shown whole, and, while a link is open, a decimal number
// ("-12.50", "0250.0", "65535") becomes the StoredText whole as well. A text
// that is not a decimal number ("nan", "inf", "-inf") is shown, and empties
// the StoredText, so that the field's group refuses to send until the
// operator types a value.
void ShowReadBack(EntryFieldContext& context, int field, const char* text);
// An optional minus, digits, and at most one point among them.
bool IsDecimalNumberText(const char* text);
