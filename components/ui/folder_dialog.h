// TFolderDialog: the system's browse-for-folder window (SHBrowseForFolderW)
// with what it lacks added: a folder preselected, a caption, a status line
// showing the current path, OK enabled or disabled by the caller, centring,
// and a button of the caller's copied into the window.
//
//   TFolderDialog dialog(owner);
//   dialog.SetDirectory(start);
//   dialog.OnChange = [&] { dialog.EnableOK(Acceptable(dialog.SelectionPath())); };
//   if (dialog.Execute()) chosen = dialog.Directory();
#pragma once

#include <functional>
#include <string>

#include "base/ui/ui.h"
#include "components/folder_dialog_options.h"
#include "components/ui/shell_items.h"

namespace components {

class TFolderDialog {
 public:
  // `owner`: the window the browse window belongs to and is centred over
  // (may be null).
  explicit TFolderDialog(HWND owner);
  ~TFolderDialog();
  TFolderDialog(const TFolderDialog&) = delete;
  TFolderDialog& operator=(const TFolderDialog&) = delete;

  // Shows the browse window modally; true when the user chose a folder
  // (Directory is then its path, empty for an item outside the file
  // system); false with Directory empty when he cancelled.
  bool Execute();

  // Caption of the window (default "Browse for Folder"); changes an open
  // window's caption too.
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title);
  // The instruction above the folders (none when empty).
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text) { text_ = text; }
  // The folder to start at; after Execute, the one chosen. While the window
  // is open: the current selection's path (reading) and a new selection
  // (writing).
  std::string Directory() const;
  void SetDirectory(const std::string& path);
  TFolderDialogOptions Options() const { return options_; }
  // Applies the rules of ChangeFolderDialogOptions.
  void SetOptions(TFolderDialogOptions options);
  // The top of the tree (none: the whole desktop).
  void SetRootFolder(TShellFolder folder);
  // A push button of the owner to copy into the window (its text, font and
  // click handler); forgotten when its window goes. Null: none.
  ui::Button* CustomButton() const;
  void SetCustomButton(ui::Button* button);
  // Position used when neither centring option is set, relative to the
  // owner's client area; moves an open window.
  int Left() const { return left_; }
  int Top() const { return top_; }
  void SetLeft(int left);
  void SetTop(int top);

  // The file-system path of the current selection; empty when it has none.
  std::string SelectionPath() const;
  // Enables or disables OK of the open window (with bfSyncCustomButton the
  // copied button too). The state holds until the next call, even where the
  // browse window sets OK by its own rule when the selection changes.
  void EnableOK(bool enable);
  // The status line (shortened with an ellipsis to fit when shown).
  const std::string& StatusText() const { return statusText_; }
  void SetStatusText(const std::string& text);

  // The open browse window; null when closed.
  HWND WindowHandle() const { return window_; }
  // The copy of the custom button in the open window; null when none.
  HWND CustomButtonCopy() const { return copy_; }

  // The window was set up (everything above applied); it is being
  // destroyed; the selection moved to an item with a file-system path.
  std::function<void()> OnShow, OnClose, OnChange;

 private:
  static int CALLBACK BrowseCallback(HWND hwnd, UINT msg, LPARAM lp, LPARAM data);
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self);
  LRESULT HandleMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  void DoInitialized(HWND hwnd);
  void DoSelChanged(const ITEMIDLIST* item);
  void SelectDirectory(const std::string& path);
  // Sends the current selection to the open window.
  void SendSelection();
  void UpdatePosition();
  void CopyCustomButton();

  HWND owner_;
  std::string title_ = "Browse for Folder";
  std::string text_;
  std::string directory_;
  std::string statusText_;
  TFolderDialogOptions options_ = kDefaultFolderDialogOptions;
  TShellFolder rootFolder_ = TShellFolder::sfoDesktopExpanded;
  HWND customButton_ = nullptr;  // a handle: a button destroyed first drops out
  int left_ = 0, top_ = 0;
  UniquePidl root_, current_, lastChosen_;
  HWND window_ = nullptr;
  HWND ok_ = nullptr;
  HWND copy_ = nullptr;
  int clientWidth_ = 0, clientHeight_ = 0;
  bool focusSet_ = false;
  bool okWanted_ = true;  // the OK state last asked for
  // A selection sent to the window and whether the window reported it
  // back; one it did not take is sent again a few times.
  bool selectionReported_ = false;
  int selectionRetries_ = 0;
};

}  // namespace components
