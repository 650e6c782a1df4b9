// The entry fields whose values the multiple writes carry, in wire order,
// and the typed value of a field's text: the one place where a field of the
// window meets a value of a request.
#pragma once
#include <cstddef>

#include "link/request_kind.h"
#include "link/request_sources.h"

// The fields a multiple write of `kind` carries, in wire order, at most
// `capacity` of them; 0 for any other kind.
int FieldsOfWrite(RequestKind kind, int* controls, int capacity);

// What a write carries of `control`: Float, Int16, or None for a control
// that no write carries.
ValueType ValueTypeOfField(int control);

// The value of `text` in `control` (at most `capacity` characters read): a
// float like atof, a register the low 16 bits of atoi; none for an empty
// text or a control that no write carries.
RequestValue FieldValueOfText(int control, const char* text, std::size_t capacity);
