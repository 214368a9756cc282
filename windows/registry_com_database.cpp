/*
 * Writes the 32-byte image into the registry and turns a refusal into one exception with advice in
 * Portuguese. Opening the key and setting the value fail through the same comDbRefusal, which
 * joins the reason and the fix for the error code.
 */
#include "windows/registry_com_database.h"

#include <windows.h>

#include <string>
#include <utility>

namespace lumtor::windows_platform {

const wchar_t* const kComNameArbiterKey = L"SYSTEM\\CurrentControlSet\\Control\\COM Name Arbiter";

namespace {

// The key's name stands where the Linux file's folder would.
class RegistryRefusal : public ComDbWriteError {
 public:
  explicit RegistryRefusal(Bytes advice)
      : ComDbWriteError("HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\COM Name Arbiter", std::move(advice)) {}
};

Bytes reasonOf(unsigned long error) {
  switch (error) {
    case ERROR_ACCESS_DENIED: return "o programa não foi iniciado como administrador"_cp;
    case ERROR_FILE_NOT_FOUND: return "a chave COM Name Arbiter não existe neste Windows"_cp;
    default: return "falha do registro do Windows"_cp;
  }
}

Bytes fixOf(unsigned long error) {
  // Only a denied access is helped by administrator rights; for other errors the advice is just to
  // switch the option off.
  if (error == ERROR_ACCESS_DENIED) {
    return "feche o programa e inicie-o de novo como administrador (botão direito, \"Executar como "
           "administrador\"), ou desmarque \"Limpa lista de COM em uso\" nas configurações do programa."_cp;
  }
  return "desmarque \"Limpa lista de COM em uso\" nas configurações do programa."_cp;
}

}  // namespace

ComDbWriteError comDbRefusal(unsigned long error) {
  Bytes advice = "Chave: HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\COM Name Arbiter, valor ComDB\n"
                 "Motivo: "_cp +
                 reasonOf(error) + " (Windows: erro " + std::to_string(error) + ").\nSolução: "_cp + fixOf(error);
  // Returned as the base class: only that part is copied, and RegistryRefusal adds no data that
  // could be lost.
  return RegistryRefusal(std::move(advice));
}

void RegistryComDatabase::write(const std::array<std::uint8_t, 32>& image) {
  HKEY key = nullptr;
  // Opens and does not create, so a missing key is reported as ERROR_FILE_NOT_FOUND. Full access
  // is asked for here, so missing rights show before the value is touched.
  LONG status = ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kComNameArbiterKey, 0, KEY_ALL_ACCESS, &key);
  if (status != ERROR_SUCCESS) throw comDbRefusal(static_cast<unsigned long>(status));
  status = ::RegSetValueExW(key, L"ComDB", 0, REG_BINARY, image.data(), static_cast<DWORD>(image.size()));
  ::RegCloseKey(key);
  // Checked after the key is closed, so the throw leaves no open handle.
  if (status != ERROR_SUCCESS) throw comDbRefusal(static_cast<unsigned long>(status));
}

}  // namespace lumtor::windows_platform
