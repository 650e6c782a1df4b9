// The entry fields: the StoredText of each numeric field, the sources of the
// request frames, and the check and restore that run when a field's text
// changes or a field loses the focus.
#pragma once
#include <cstddef>

#include "screen/controls.h"
#include "link/request_sources.h"
#include "link/signal_flag.h"
#include "panels/address_text.h"

// Room for any text that passes a mask, read-backs included.
constexpr std::size_t kStoredTextCapacity = 64;
constexpr int kNumericFieldCount = 26;

// StoredText per numeric field: the last text that passed its mask; empty at
// start and never cleared. Interface thread only.
class StoredTexts {
 public:
  StoredTexts();
  // Never null; empty for a control that is not a numeric field.
  const char* Get(int control) const;
  // Keeps at most kStoredTextCapacity - 1 characters; ignored for a control
  // that is not a numeric field.
  void Set(int control, const char* text);

 private:
  int SlotOf(int control) const;
  signed char slotOfControl_[kControlCount];
  char texts_[kNumericFieldCount][kStoredTextCapacity] = {};
};

// What the request frames are built from: the address text and the stored
// field texts.
class FieldTextSources final : public RequestSources {
 public:
  FieldTextSources(const AddressText& address, const StoredTexts& stored)
      : address_(address), stored_(stored) {}
  void CopyAddressText(char out[kAddressTextCapacity]) const override { address_.Copy(out); }
  const char* StoredText(int control) const override { return stored_.Get(control); }

 private:
  const AddressText& address_;
  const StoredTexts& stored_;
};

struct EntryFieldContext {
  Controls& controls;
  const SignalFlag& connect;  // ConnectEvent: texts are examined only while set
  AddressText& address;
  StoredTexts& stored;
};

// EN_UPDATE of an entry field: the field's text against its mask.
void CheckFieldText(EntryFieldContext& context, int field);
// EN_KILLFOCUS of an entry field: a numeric field shows its StoredText again.
void RestoreFieldText(EntryFieldContext& context, int field);
