// The label that names each numeric entry field on the window, for texts
// that name a field to the operator.
#pragma once
#include <cstddef>

// The label control of numeric field `field`, -1 for any other control.
int LabelOfField(int field);
// The field's name as the operator reads it: its label without the trailing
// " =", and for a setpoint field its group first ("PA P2В"). Empty for a
// control that is not a numeric field. Always zero-terminated.
void FieldName(int field, char* out, std::size_t capacity);
// The unit the window shows beside the field where its label does not name
// one ("сек" for the control intervals); empty otherwise. Never null.
const char* FieldUnit(int field);
