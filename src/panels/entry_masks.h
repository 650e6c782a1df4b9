// The masks of the entry fields as one pure function: a field, the text it
// has stored and the text it has just been given, to the text it shows and
// the text it stores afterwards. CheckFieldText applies the result.
#pragma once
#include <cstddef>

// Room for any text that passes a mask, read-backs included.
constexpr std::size_t kStoredTextCapacity = 64;

struct MaskOutcome {
  char shown[kStoredTextCapacity];   // the field's text afterwards
  char stored[kStoredTextCapacity];  // its StoredText (AddressText) afterwards
};

// `field` is one of the 26 numeric fields or the address field (any other
// control keeps its text); `stored` is its StoredText, or AddressText for the
// address field; `text` the field's new text. An empty text, and a text equal
// to the stored one, are kept as they are. A text that breaks the mask
// brings the stored text back; a text of kStoredTextCapacity characters or
// more breaks every mask. The outcome is final: checking its shown text
// against its stored text keeps both.
MaskOutcome ApplyFieldMask(int field, const char* stored, const char* text);
