/*
 * Gives a control's accessible name and description to Windows as property annotations on its
 * window, through one IAccPropServices object shared by all calls. That object is made at the
 * first call; an error comes back as a sentence with its HRESULT, and an empty text is passed over
 * without touching the property.
 */
#include "win32/accessible_names.h"

#include <objbase.h>
#include <oleacc.h>

#include <cstdio>

#include "win32/shown_text.h"

namespace lumtor::win32_ui {

namespace {

std::string failure(const char* step, HRESULT result) {
  char text[96];
  std::snprintf(text, sizeof text, "%s (0x%08lx)", step, static_cast<unsigned long>(result));
  return text;
}

}  // namespace

std::string annotate(HWND control, const Bytes& name, const Bytes& description) {
  static IAccPropServices* services = nullptr;
  // Runs once: a failure is kept in `made`, so each later call returns the same message without
  // trying again.
  static HRESULT made = [] {
    HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(com)) return com;
    return ::CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                              reinterpret_cast<void**>(&services));
  }();
  if (FAILED(made)) return failure("the accessibility annotations cannot be made", made);
  for (const auto& [property, text] : {std::pair{PROPID_ACC_NAME, &name}, std::pair{PROPID_ACC_DESCRIPTION, &description}}) {
    if (text->empty()) continue;
    HRESULT given = services->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, property,
                                             shown(*text).c_str());
    if (FAILED(given)) return failure("a control's accessible name cannot be given", given);
  }
  return {};
}

}  // namespace lumtor::win32_ui
