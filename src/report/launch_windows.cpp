// Starting a program the way the shell does, on Windows.
#include "report/launch.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>
#include <system_error>

#include "base/files.h"
#include "base/scope.h"

namespace report {

#ifdef _WIN32
base::Status shellStart(const std::filesystem::path& program) {
  // The shell's verbs may use COM; this runs on a task of its own.
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  std::wstring file = program.wstring();
  std::wstring dir = program.parent_path().wstring();
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  // No shell error dialogs (the window shows its own), and the call returns
  // only once the start has been handed over, as the task ends right after.
  info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  info.lpVerb = L"open";
  info.lpFile = file.c_str();
  info.lpParameters = nullptr;
  info.lpDirectory = dir.c_str();
  info.nShow = SW_SHOWNORMAL;
  BOOL ok = ShellExecuteExW(&info);
  DWORD code = ok ? 0 : GetLastError();
  if (SUCCEEDED(com)) CoUninitialize();
  if (ok) return {};
  std::string what = "start " + base::pathText(program);
  if (code == ERROR_CANCELLED) return base::fail(base::Error(what + ": the administrator prompt was declined", base::errCanceled));
  return base::fail(what + ": " + std::system_category().message(static_cast<int>(code)));
}
#endif

}  // namespace report
