/*
 * Turns a failed serial step and its Windows error code into an exception that carries an errno
 * value and advice in Portuguese. Both constructors take the same path: withErrno adds the number
 * and serialAdvice builds the text from explain. meansDeviceRemoved serves the text and the number
 * alike, so a code added there changes both.
 */
#include "windows/serial_errors.h"

#include <windows.h>

#include <cerrno>
#include <utility>

namespace lumtor::windows_platform {

namespace {

struct Explanation {
  Bytes reason;
  Bytes fix;
};

Explanation removedExplanation() {
  return {"o dispositivo não responde mais; o adaptador foi desconectado"_cp,
          "conecte o adaptador de novo e clique em \"Iniciar\"."_cp};
}

Explanation explain(const SerialFailure& failure, unsigned long error) {
  if (!failure.networkPort.empty()) {
    return {"as portas de rede (RFC 2217) ainda não fazem parte desta versão para Windows"_cp,
            "use a versão para Linux para essa porta, ou um adaptador USB ligado a este computador."_cp};
  }
  // Comes before the switch, so a device known to have left is told as such whatever the code:
  // with deviceLeft set, even ERROR_ACCESS_DENIED does not read as a port in use.
  if (failure.deviceLeft || meansDeviceRemoved(error)) return removedExplanation();
  switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      // Windows lets one program at a time open a COM port; any other opener is refused so.
      return {"a porta está em uso por outro programa"_cp,
              "feche o outro programa que usa a porta (um terminal serial, outra cópia do Lumtor) e tente de novo."_cp};
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return {"o dispositivo não existe; o adaptador está desconectado"_cp,
              "conecte o adaptador USB e escolha a porta de novo na lista."_cp};
    case ERROR_INVALID_PARAMETER:
      // The speed is named only when the failure carries one: 250000 gives "a velocidade de 250000
      // bit/s", 0 gives the general words about the line settings.
      return {"o dispositivo não aceita "_cp + (failure.bitsPerSecond > 0
                                                     ? "a velocidade de " + std::to_string(failure.bitsPerSecond) + " bit/s"
                                                     : "a configuração da linha"_cp),
              "use um adaptador que aceite essa velocidade ou escolha outra velocidade nas configurações do programa."_cp};
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED:
      return {"o dispositivo não é uma porta serial"_cp, "escolha outra porta na lista."_cp};
    case ERROR_INVALID_HANDLE:
      return {"a porta não está aberta"_cp, "clique em \"Iniciar\" para abrir a porta."_cp};
    default:
      return {"falha do sistema"_cp, "tente de novo; se a falha continuar, desconecte e conecte o adaptador."_cp};
  }
}

}  // namespace

// The codes taken to mean that an open port lost its device. None of them has a case in the switch
// of explain, where they would not be reached.
bool meansDeviceRemoved(unsigned long error) {
  return error == ERROR_DEVICE_REMOVED || error == ERROR_BAD_COMMAND || error == ERROR_NOT_READY ||
         error == ERROR_DEVICE_NOT_CONNECTED || error == ERROR_BROKEN_PIPE;
}

int errnoOf(unsigned long error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    // Told as busy and not as a lack of rights, in step with explain: for a COM port a denied
    // access means that another program holds it.
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return EBUSY;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_INVALID_PARAMETER: return EINVAL;
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED: return ENOTTY;
    // Needs its own case: meansDeviceRemoved counts this code too, so the default would give
    // ENODEV.
    case ERROR_BROKEN_PIPE: return EIO;
    default: return meansDeviceRemoved(error) ? ENODEV : EIO;
  }
}

// Builds up to three lines: the device, the reason with the Windows error number, and the fix. The
// text is in code page 1252, so names and paths, which come in UTF-8, are converted before they
// are joined.
Bytes serialAdvice(const SerialFailure& failure, unsigned long error) {
  const Explanation explanation = explain(failure, error);
  Bytes advice;
  // The first filled field wins: network port, then device path, then port name. A name without a
  // path means that no device was found for it. With all three empty the advice starts at the
  // reason.
  if (!failure.networkPort.empty()) {
    advice = "Dispositivo: porta de rede "_cp + utf8ToCp1252(failure.networkPort) + "\n";
  } else if (!failure.devicePath.empty()) {
    advice = "Dispositivo: " + utf8ToCp1252(failure.devicePath) + "\n";
  } else if (!failure.portName.empty()) {
    advice = "Dispositivo: nenhum tem o nome "_cp + utf8ToCp1252(failure.portName) + "\n";
  }
  advice += "Motivo: " + explanation.reason + " (Windows: erro " + std::to_string(error) + ").";
  advice += "\nSolução: "_cp + explanation.fix;
  return advice;
}

namespace {
// Works on its own copy, so the failure that the constructors also pass to serialAdvice stays as
// it was, whichever argument is evaluated first.
SerialFailure withErrno(SerialFailure failure, unsigned long error) {
  failure.linuxError = errnoOf(error);
  return failure;
}
}  // namespace

// Keeps the Windows code as a number beside the errno value.
Win32ComPortError::Win32ComPortError(const std::string& step, SerialFailure failure, unsigned long error)
    : EComPort(step, withErrno(failure, error), static_cast<int>(error), serialAdvice(failure, error)) {}

// Here the Windows code itself survives only in the advice text; the failure carries the errno
// value made from it.
Win32DeviceGone::Win32DeviceGone(const std::string& step, SerialFailure failure, unsigned long error)
    : EDeviceGone(step, withErrno(failure, error), serialAdvice(failure, error)) {}

}  // namespace lumtor::windows_platform
