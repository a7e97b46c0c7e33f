// The window layer: thin C++ classes over Win32 windows and the standard
// controls. Include this header to get all of it.
//
// Conventions, stated once for every class of the layer:
//  - Objects own their windows. A C++ object creates its window in its
//    constructor (controls) or in Create (forms) and destroys it in its
//    destructor; a window destroyed first leaves a harmless object whose
//    Handle() is null. The handle is bound to the object in WM_NCCREATE
//    (own-class windows) or by subclassing right after creation (standard
//    controls), so Window::FromHandle finds the object for any handle.
//  - Creation takes a CreateArgs struct of defaulted fields; use designated
//    initialisers and name only what differs from the default.
//  - Events are public std::function members named OnXxx (OnClick,
//    OnChange ...), raised synchronously on the UI thread from the message
//    that caused them; an empty one is skipped. Programmatic state changes
//    (SetChecked, SetText) do not raise click events; SetText on an edit
//    raises OnChange as the control reports it. Forms are subclassed
//    instead: they override the protected virtuals (CloseQuery, KeyDown,
//    HandleMessage ...).
//  - An exception escaping an event handler or HandleMessage is caught at
//    the window procedure and shown by ui::HandleException (the stop box);
//    no exception ever crosses a Win32 frame.
//  - Text is Windows-1251 std::string; the layer calls the wide API.
//  - Positions are in the parent's client coordinates, in pixels.
//  - Keys: the message loop (ui::Run, ProcessMessages, ShowModal) gives a
//    form with keyPreview its KeyDown / KeyPress first; then Enter presses
//    the focused push button or else the form's default button, and Esc the
//    form's cancel button; then Tab, arrows and "&" mnemonics move the focus
//    as in a dialog. Tab order is the order of siblings (creation order;
//    Window::PlaceAfter changes it).
//  - Posted messages: Window::Post; a form handles its own message numbers
//    (WM_USER + n) in its HandleMessage override.
#pragma once

#include "base/ui/app.h"
#include "base/ui/controls.h"
#include "base/ui/font.h"
#include "base/ui/form.h"
#include "base/ui/message_dialog.h"
#include "base/ui/window.h"
