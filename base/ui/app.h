// The application object of the window layer: start-up, the message loop
// and the top-level error handler.
#pragma once

#include <string>

#include "base/messages.h"
#include "base/winapi_win.h"

namespace ui {

// Prepares the process for windows: common controls, the layer's window
// class (with the program's icon resource "MAINICON" when there is one) and
// the application window, a captioned window of no size that carries the
// application title: the run's task-bar entry. A form owned by it (the main
// window) has no entry of its own; activating the entry activates the form
// last active, and minimising such a form minimises the application.
void InitApplication(const std::string& title);
// The application window (nullptr before InitApplication).
HWND ApplicationWindow();
// Shows the task-bar entry (once the first form is up).
void ShowApplicationButton();
// A run nobody watches ("/quiet"): set once at start-up, before the first
// form, it keeps every top-level window of the process hidden (forms, the
// wait window, the task-bar entry); they are made and work as always.
void SetHiddenApplication(bool hidden);
bool HiddenApplication();

// Runs the message loop until Terminate; returns the exit code given to
// Terminate.
int Run();
// Dispatches the messages waiting now and returns. A quit request seen here
// sets Terminated() and stays pending for the outer loop.
void ProcessMessages();
// Waits for the next message (or the timeout, in milliseconds) and
// dispatches what is waiting then.
void WaitAndProcessMessages(DWORD timeoutMs);
// Ends the message loop with this exit code (posts the quit request).
void Terminate(int exitCode = 0);
bool Terminated();
// Forgets an earlier Terminate (for tests that run several loops).
void ResetTerminated();

// Dispatches one message the way the loop does: key preview and dialog
// keys of the form it belongs to, the form's tab and mnemonic keys, then
// TranslateMessage / DispatchMessage.
void DispatchOne(MSG& msg);

// The top-level error handler: call inside a catch block. Shows the message
// of the exception in flight (base::EError: its text; anything else: a
// generic text) as a stop box through `messages`. Window procedures call it
// for exceptions escaping an event handler, with the service of the form
// the window belongs to, so that no exception crosses the system.
void HandleException(base::MessageService& messages);
// The service for failures in a window: that of its top-level form, or the
// window layer's own message dialog.
base::MessageService& MessagesFor(HWND hwnd);

}  // namespace ui
