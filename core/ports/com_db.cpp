#include "core/ports/com_db.h"

#include <cerrno>
#include <stdexcept>
#include <utility>

#include "core/platform/system_errors.h"

namespace lumtor {

namespace {

constexpr const char* kWriteFailed = "Failed to set data for 'ComDB'";

Bytes reasonOf(int linuxError) {
  switch (linuxError) {
    case ENOENT: return "a pasta não existe"_cp;
    case ENOTDIR: return "o caminho não é uma pasta"_cp;
    case EACCES: return "este usuário não tem permissão de escrita na pasta"_cp;
    case EPERM: return "o arquivo ComDB está protegido contra escrita"_cp;
    case EROFS: return "a pasta está num sistema de arquivos somente leitura"_cp;
    case ENOSPC: return "o disco está cheio"_cp;
    case EISDIR: return "ComDB é uma pasta, não um arquivo"_cp;
    default: return "falha do sistema ao gravar o arquivo ComDB"_cp;
  }
}

Bytes adviceOf(const std::string& folder, int linuxError) {
  return "Pasta: " + folder + "\nMotivo: " + reasonOf(linuxError) + " " + linuxErrorNote(linuxError) + ".\n" +
         "Solução: corrija a pasta ou desmarque \"Limpa lista de COM em uso\" nas configurações do programa."_cp;
}

}  // namespace

// The base is initialised before the members, so the advice is built from the folder before it is
// moved into folder_.
ComDbWriteError::ComDbWriteError(std::string folder, int linuxError)
    : AdvisedError(kWriteFailed, adviceOf(folder, linuxError)), folder_(std::move(folder)), linuxError_(linuxError) {}

ComDbWriteError::ComDbWriteError(std::string where, Bytes advice)
    : AdvisedError(kWriteFailed, std::move(advice)), folder_(std::move(where)), linuxError_(0) {}

void ResetComDb(ComDatabase& comDb) {
  std::array<std::uint8_t, 32> image{};
  image[0] = 0x0F;  // COM1 to COM4 stay taken, every other number is freed
  try {
    comDb.write(image);
  } catch (const ComDbWriteError&) {
    // Rethrown unchanged to keep the folder and the advice, which the general message below does
    // not carry.
    throw;
  } catch (const std::exception&) {
    // Whatever the store's own reason, the user sees the one message of a failed write.
    throw std::runtime_error(kWriteFailed);
  }
}

void ComDbResetOnClose::closing(bool asked, bool installedFileExists) {
  if (tried_ || installedFileExists || !asked) return;
  tried_ = true;
  ResetComDb(comDb_);
}

}  // namespace lumtor
