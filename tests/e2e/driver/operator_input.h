// What an operator does with the mouse and the keyboard, done from outside
// the program. Each gives false with a reason in `error` when it cannot act.
#pragma once
#include <windows.h>

#include <string>

#include "orb_window.h"

// BM_CLICK on a button that is visible and enabled, like a mouse click.
bool ClickButton(const OrbWindow& orb, int index, std::string& error);

// A real left click (SendInput) at the centre of a control.
bool MouseClick(const OrbWindow& orb, int index, std::string& error);

// A real right double-click (SendInput) at the centre of a control.
bool MouseRightDoubleClick(const OrbWindow& orb, int index, std::string& error);

// Typing over the whole text of an entry field: the driver attaches to the
// program's input, gives the field the focus, selects its text and sends one
// WM_CHAR (the W form) per UTF-16 unit of `text`.
bool TypeIntoField(const OrbWindow& orb, int index, const std::wstring& text, std::string& error);

// Pasting over the whole text of an entry field: the driver puts `text` on
// the clipboard as CF_UNICODETEXT, attaches to the program's input, gives the
// field the focus, selects its text and sends WM_PASTE.
bool PasteIntoField(const OrbWindow& orb, int index, const std::wstring& text, std::string& error);
// The same with raw bytes as CF_TEXT, which the system turns into UTF-16 by
// its code page for programs that are not Unicode.
bool PasteBytesIntoField(const OrbWindow& orb, int index, const std::string& bytes,
                         std::string& error);

// Selects entry `position` of a drop-down list and tells its parent, as the
// list does when the operator picks an entry.
bool SelectListEntry(const OrbWindow& orb, int index, int position, std::string& error);
