#include "launcher/ui/single_setup.h"

namespace launcher {

const wchar_t kSingleSetupMutex[] = L"Global\\TevraSoft.Setup.Running";
const char kSetupAlreadyRunning[] =
    "Программа установки уже запущена на этом компьютере. Дождитесь окончания ее работы и "
    "повторите попытку.";

SingleSetup::~SingleSetup() {
  if (mutex_) ::CloseHandle(mutex_);
}

bool SingleSetup::Acquire() {
  if (mutex_) return true;
  HANDLE h = ::CreateMutexW(nullptr, FALSE, kSingleSetupMutex);
  if (!h) return false;  // made by another user's setup, and not ours to open
  if (::GetLastError() == ERROR_ALREADY_EXISTS) {
    ::CloseHandle(h);
    return false;
  }
  mutex_ = h;
  return true;
}

}  // namespace launcher
