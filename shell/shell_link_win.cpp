// The Windows shell: special folders from the "Shell Folders" key of the
// current user, links written and read by the shell's link object through
// its wide interfaces.
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <vector>

#include "base/com_win.h"
#include "base/wide_win.h"
#include "base/winapi_win.h"
#include "shell/shell_link.h"

namespace shell {
namespace {

// Values under this key are read unexpanded, so a REG_EXPAND_SZ path comes back with its variables
// as stored.
const wchar_t kShellFoldersKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// The link object and its file interface, released before COM goes.
struct LinkObject {
  // Members are destroyed in reverse order, so file is released before link.
  base::ComPtr<IShellLinkW> link;
  base::ComPtr<IPersistFile> file;

  // Each step throws its own text, which SaveLink passes on and LoadLink turns into false.
  LinkObject() {
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  link.Out()))) {
      throw EPBShellLink(kErrCoCreateInstance);
    }
    if (FAILED(link->QueryInterface(IID_IPersistFile, file.Out()))) {
      throw EPBShellLink(kErrPersistFile);
    }
  }
};

// Any failing setter or the final write gives the same link error.
void Check(HRESULT hr) {
  if (FAILED(hr)) throw EPBShellLink(kErrSaveLink);
}

class WinShell : public ShellPlatform {
 public:
  std::string FolderPath(TShellFolder folder) override {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kShellFoldersKey, 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS) {
      return std::string();
    }
    std::wstring name = base::Wide(ShellFolderValueName(folder));
    std::string out;
    // The first query passes no buffer and asks only for the size in bytes.
    DWORD type = 0, size = 0;
    if (::RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ) && size > 0) {
      // One extra zeroed character, so a value stored without its terminator still ends in one.
      std::vector<wchar_t> buf(size / sizeof(wchar_t) + 1, L'\0');
      DWORD got = size;
      if (::RegQueryValueExW(key, name.c_str(), nullptr, &type,
                             reinterpret_cast<BYTE*>(buf.data()), &got) == ERROR_SUCCESS) {
        out = base::Narrow(buf.data());  // stops at the terminator, stored or not
      }
    }
    ::RegCloseKey(key);
    return out;
  }

  void SaveLink(const std::string& fileName, const TShellLinkData& d) override {
    // Declared before obj, so the link object is released before COM is shut down at the end of
    // the scope.
    base::ComScope com;
    if (!com.Ok()) throw EPBShellLink(kErrCoInitialize);
    LinkObject obj;
    Check(obj.link->SetDescription(base::Wide(d.Description).c_str()));
    Check(obj.link->SetPath(base::Wide(d.Target).c_str()));
    Check(obj.link->SetWorkingDirectory(base::Wide(d.WorkingDir).c_str()));
    Check(obj.link->SetArguments(base::Wide(d.Arguments).c_str()));
    // ShowCommand and HotKey go over in the stored form of TShellLinkData, with no translation
    // here.
    Check(obj.link->SetShowCmd(d.ShowCommand));
    Check(obj.link->SetHotkey(d.HotKey));
    Check(obj.link->SetIconLocation(base::Wide(d.IconFile).c_str(), d.IconIndex));
    // TRUE makes this file the object's current file; an existing link of that name is replaced.
    Check(obj.file->Save(base::Wide(fileName).c_str(), TRUE));
  }

  bool LoadLink(const std::string& fileName, TShellLinkData* d) override {
    try {
      base::ComScope com;
      if (!com.Ok()) throw EPBShellLink(kErrCoInitialize);
      LinkObject obj;
      if (FAILED(obj.file->Load(base::Wide(fileName).c_str(), STGM_READ))) return false;
      // INFOTIPSIZE characters plus one for a terminator; each getter is told INFOTIPSIZE.
      wchar_t buf[INFOTIPSIZE + 1];
      auto text = [&](HRESULT hr) {
        return SUCCEEDED(hr) ? base::Narrow(buf) : std::string();
      };
      // Cleared before each call so text from the previous field cannot carry over.
      buf[0] = 0;
      d->Description = text(obj.link->GetDescription(buf, INFOTIPSIZE));
      buf[0] = 0;
      // SLGP_RAWPATH gives the path as stored, without expanding environment variables.
      d->Target = text(obj.link->GetPath(buf, INFOTIPSIZE, nullptr, SLGP_RAWPATH));
      buf[0] = 0;
      d->WorkingDir = text(obj.link->GetWorkingDirectory(buf, INFOTIPSIZE));
      buf[0] = 0;
      d->Arguments = text(obj.link->GetArguments(buf, INFOTIPSIZE));
      int show = 0;
      // A failed getter yields 0 rather than a leftover value.
      d->ShowCommand = SUCCEEDED(obj.link->GetShowCmd(&show)) ? show : 0;
      WORD hot = 0;
      d->HotKey = SUCCEEDED(obj.link->GetHotkey(&hot)) ? hot : 0;
      int index = 0;
      buf[0] = 0;
      d->IconFile = text(obj.link->GetIconLocation(buf, INFOTIPSIZE, &index));
      d->IconIndex = index;
      return true;
    } catch (const EPBShellLink&) {
      return false;
    }
  }
};

}  // namespace

// env is not used: the shell writes links itself.
std::unique_ptr<ShellPlatform> MakeSystemShell(base::Env&) { return std::make_unique<WinShell>(); }

}  // namespace shell
