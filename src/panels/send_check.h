// The test before a group of fields is sent: every field must show the text
// its send would carry. A field that shows "nan", an unfinished entry or no
// value at all would otherwise send a value the operator never saw.
#pragma once
#include "panels/command_context.h"

// True when every numeric field in first..last (controls between them that
// are not numeric fields are skipped) shows exactly its StoredText and that
// text is not empty. Otherwise false, and the status bar names the first
// field that fails and asks for a value.
bool FieldsSendable(CommandContext& context, int first, int last);
