/*
 * Turns a failed write of a settings file into three Portuguese lines for the user: the file, the
 * reason and the remedy. writeFailureAdvice takes the number out of the error code and picks both
 * texts by it; the number passes through asTold in each switch, so reason and remedy agree on what
 * it means. The texts are built in Windows-1252, and paths are converted from UTF-8 on the way in.
 */
#include "core/settings/ini_write_advice.h"

#include <cerrno>
#include <filesystem>

#include "core/platform/system_errors.h"

namespace lumtor::ini {

namespace {

// A full quota is told as a full disk; systems without disk quotas have no number for it.
int asTold(int error) {
#ifdef EDQUOT
  if (error == EDQUOT) return ENOSPC;
#endif
  return error;
}

Bytes folderOf(const std::string& path) {
  // A bare name such as "Lumtor.ini" has an empty parent path and is told as "."; "/etc/x.ini"
  // gives "/etc".
  std::string folder = std::filesystem::path(path).parent_path().string();
  return utf8ToCp1252(folder.empty() ? std::string(".") : folder);
}

// These texts carry no final full stop, because writeFailureAdvice adds the system note and then
// the stop. The texts of fixOf end with their own.
Bytes reasonOf(int error) {
  switch (asTold(error)) {
    case EACCES: return "este usuário não tem permissão de escrita no arquivo ou na sua pasta"_cp;
    case EPERM: return "o arquivo está protegido contra escrita"_cp;
    case EROFS: return "o arquivo está num sistema de arquivos somente leitura"_cp;
    case ENOSPC: return "o disco está cheio"_cp;
    case ENOENT:
    case ENOTDIR: return "a pasta do arquivo não existe"_cp;
    case EISDIR: return "há uma pasta ou um dispositivo com o nome do arquivo"_cp;
    case EILSEQ: return "o conteúdo do arquivo não está em nenhuma codificação que o programa leia"_cp;
    default: return "falha do sistema ao gravar o arquivo"_cp;
  }
}

Bytes fixOf(const std::string& path, int error) {
  Bytes file = utf8ToCp1252(path);
  switch (asTold(error)) {
    case EACCES:
    case EPERM: return "dê ao seu usuário o direito de escrita (chmod u+w \""_cp + file + "\") ou na pasta "_cp + folderOf(path) + ".";
    case EROFS: return "monte o disco para escrita ou abra o programa de uma pasta gravável."_cp;
    case ENOSPC: return "libere espaço no disco e mude a opção de novo."_cp;
    case ENOENT:
    case ENOTDIR: return "crie a pasta "_cp + folderOf(path) + ".";
    case EISDIR: return "renomeie ou remova o que ocupa o nome do arquivo."_cp;
    case EILSEQ:
      return "salve o arquivo de novo num editor como ANSI, UTF-8 ou UTF-16 (com marca), ou apague-o para que o "
             "programa crie outro. Até lá ele fica como está e as opções valem desligadas."_cp;
    default: return "verifique o disco e mude a opção de novo."_cp;
  }
}

}  // namespace

Bytes writeFailureAdvice(const std::string& path, std::error_code reason) {
  int error = reason.value();
  // EILSEQ stands here for content that could not be decoded, not for a failed system call, so a
  // note on the system error would mislead.
  Bytes note = error == EILSEQ ? Bytes() : " "_cp + linuxErrorNote(error);
  return "Arquivo: "_cp + utf8ToCp1252(path) + "\nMotivo: "_cp + reasonOf(error) + note + ".\nSolução: "_cp +
         fixOf(path, error);
}

Bytes notUnderstoodWarning(const std::string& path) {
  return "O arquivo de configurações não pôde ser lido e não será alterado.\n\n"_cp +
         writeFailureAdvice(path, kNotUnderstood);
}

}  // namespace lumtor::ini
