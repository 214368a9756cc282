/*
 * Turns a failed serial step, described by a SerialFailure, into Portuguese advice with a device
 * line, a reason and a remedy. serialFailureAdvice() assembles the text from deviceLine() and
 * explain(), which picks the wording from the kind of port first and the errno value after. The
 * exception constructors at the end funnel into one that stores the finished advice, so the text
 * is fixed when the exception is made and later changes on the system do not alter it.
 */
#include "core/serial/serial_failure.h"

#include "core/platform/advised_error.h"

#include <cerrno>
#include <utility>

#include "core/platform/system_errors.h"

namespace lumtor {

namespace {

// A holder whose program name is unknown is named by its process alone: "processo 812" instead of
// "minicom (processo 812)".
Bytes holderText(const PortHolder& holder) {
  std::string pid = std::to_string(holder.pid);
  return holder.program.empty() ? "processo " + pid : holder.program + " (processo " + pid + ")";
}

// Names only the holders found without a lock file, since busyLockLines() lists the others and
// each should appear once. Two of them give "...outro programa: minicom (processo 812), processo
// 900"; with none, the sentence stands without a colon.
Bytes busyReason(const SerialFailure& failure) {
  Bytes reason = "a porta está em uso por outro programa"_cp;
  Bytes seen;
  for (const PortHolder& holder : failure.holders) {
    if (holder.lockFile.empty()) seen += (seen.empty() ? ": " : ", ") + holderText(holder);
  }
  return reason + seen;
}

// Each line starts with its own line break because the result is appended straight after the full
// stop of the "Motivo" line. Without lock files it is empty and adds nothing.
Bytes busyLockLines(const SerialFailure& failure) {
  Bytes lines;
  for (const PortHolder& holder : failure.holders) {
    if (!holder.lockFile.empty()) lines += "\nArquivo de trava: " + holder.lockFile + ", de " + holderText(holder);
  }
  return lines;
}

// ModemManager (on most Linux desktops) opens every new serial adapter for some seconds to see
// whether it is a modem. A udev rule for this adapter's USB ids tells it to leave it alone.
const char* const kModemManager = "ModemManager";

// Looks through every holder, with or without a lock file, so ModemManager is found even when it
// is not the first in the list.
bool modemManagerHolds(const SerialFailure& failure) {
  for (const PortHolder& holder : failure.holders) {
    if (holder.program == kModemManager) return true;
  }
  return false;
}

Bytes modemManagerFix(const SerialFailure& failure) {
  // The rule needs both ids to match one adapter, so a single known id counts as none: both places
  // then show VVVV and PPPP, and the text adds how to look the real values up.
  const bool known = !failure.usbVendor.empty() && !failure.usbProduct.empty();
  const std::string vendor = known ? failure.usbVendor : "VVVV";
  const std::string product = known ? failure.usbProduct : "PPPP";
  Bytes fix =
      "o ModemManager testa cada adaptador serial novo como se fosse um modem e segura a porta enquanto "
      "testa. Para que ele deixe este adaptador em paz, copie estas duas linhas num terminal:\n"_cp;
  fix += "echo 'ATTRS{idVendor}==\"" + vendor + "\", ATTRS{idProduct}==\"" + product +
         "\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"' | sudo tee /etc/udev/rules.d/99-lumtor-adaptador.rules\n"
         "sudo udevadm control --reload-rules\n";
  if (!known) {
    fix += "trocando VVVV e PPPP pelos valores de ID_VENDOR_ID e ID_MODEL_ID que o comando "_cp +
           "udevadm info -q property -n " + failure.devicePath + " mostra.\n";
  }
  // Reconnecting comes last because the rule has to be loaded before the adapter is added again
  // for its property to be set on it.
  fix += "Depois desconecte e conecte o adaptador de novo e clique em \"Iniciar\"."_cp;
  return fix;
}

Bytes busyFix(const SerialFailure& failure) {
  // This test has to stay first: the last return reads holders.front(), which needs a list that is
  // not empty.
  if (failure.holders.empty()) return "feche o outro programa que usa a porta e tente de novo.";
  // Comes before the general advice, since ModemManager would probe the next new adapter again if
  // it were merely closed this time.
  if (modemManagerHolds(failure)) return modemManagerFix(failure);
  return "feche esse programa (ou encerre o processo " + std::to_string(failure.holders.front().pid) +
         ") e tente de novo.";
}

// Zero or a negative speed means that no particular speed is to blame, so the text speaks of the
// line's configuration instead of printing the number.
Bytes speedText(int bitsPerSecond) {
  return bitsPerSecond > 0 ? "a velocidade de " + std::to_string(bitsPerSecond) + " bit/s" : "a configuração da linha"_cp;
}

// Uses the most exact name there is: network address, then device path, then port name. Having
// only the port name means no device was found for it, and a link target then tells where the name
// leads. With none of these the result is empty and the caller leaves the line out.
Bytes deviceLine(const SerialFailure& failure) {
  if (!failure.networkPort.empty()) return "Dispositivo: porta de rede "_cp + failure.networkPort;
  if (!failure.devicePath.empty()) return "Dispositivo: " + failure.devicePath;
  if (failure.portName.empty()) return {};
  Bytes line = "Dispositivo: nenhum tem o nome "_cp + failure.portName;
  if (!failure.linkTarget.empty()) {
    line += "; o link "_cp + failure.portName + " aponta para " + failure.linkTarget + ", onde não há dispositivo"_cp;
  }
  return line;
}

}  // namespace

std::string dialoutCommand(const std::string& userName) {
  // With no user name, the text keeps $USER for the shell to fill in when the command is run; the
  // shell expands it before sudo starts, so it names the person typing.
  return "sudo usermod -aG dialout " + (userName.empty() ? std::string("$USER") : userName);
}

namespace {

// The reason carries no closing punctuation because serialFailureAdvice() adds the note and the
// full stop; the fix ends its own sentences. moreLines goes between the two.
struct Explanation {
  Bytes reason;
  Bytes fix;
  Bytes moreLines{};
};

Explanation deviceLeftExplanation() {
  return {"o dispositivo não responde mais; o adaptador foi desconectado"_cp,
          "conecte o adaptador de novo e clique em \"Iniciar\"."_cp};
}

// A port on a serial device server, reached through the network.
Explanation explainNetwork(const SerialFailure& failure) {
  const Bytes& server = failure.networkPort;
  const Bytes checkServer =
      "confira se o servidor de portas seriais está ligado e na rede, e se o endereço declarado na seção "
      "[PortasRede] do Lumtor.ini está certo."_cp;
  // Tested before the error number, as is the resolver's problem below: either one settles the
  // reason whatever linuxError holds.
  if (failure.deviceLeft) {
    return {"a conexão com o servidor "_cp + server + " caiu"_cp,
            "confira o servidor e a rede; o modo teste volta sozinho quando o servidor aceitar a conexão de novo, "
            "senão clique em \"Iniciar\"."_cp};
  }
  if (!failure.resolverProblem.empty()) {
    // Cuts at the last colon to leave the host: "servidor:4000" becomes "servidor". Without a
    // colon, rfind() gives npos and the whole text stays.
    return {"o nome "_cp + server.substr(0, server.rfind(':')) + " não é conhecido na rede"_cp,
            "confira o nome do servidor na seção [PortasRede] do Lumtor.ini e a conexão com a rede (DNS)."_cp};
  }
  switch (failure.linuxError) {
    case ECONNREFUSED:
      return {"o servidor "_cp + server + " recusou a conexão: nada atende nessa porta"_cp,
              "confira se o servidor (ser2net ou outro) está rodando e se o número da porta está certo."_cp};
    case ETIMEDOUT:
      // A speed in the failure tells a server that left a speed request unconfirmed from one that
      // did not answer at all, which needs different advice.
      if (failure.bitsPerSecond > 0) {
        return {"o servidor "_cp + server + " não confirmou a velocidade de "_cp +
                    std::to_string(failure.bitsPerSecond) + " bit/s a tempo"_cp,
                "confira se o servidor atende em RFC 2217 (no ser2net: telnet(rfc2217)) e a rede, e tente de novo."_cp};
      }
      return {"o servidor "_cp + server + " não respondeu a tempo"_cp,
              checkServer + " Um firewall pode estar bloqueando a porta."_cp};
    case EHOSTUNREACH:
    case ENETUNREACH:
      return {"não há caminho na rede até o servidor "_cp + server, checkServer};
    case EBUSY:
      return {"o servidor "_cp + server + " aceitou a conexão e a fechou: a porta dele está em uso por outro cliente"_cp,
              "feche o outro programa conectado a esse servidor e tente de novo."_cp};
    case EINVAL:
      return {"o servidor "_cp + server + " não aceita "_cp + speedText(failure.bitsPerSecond),
              "escolha outra velocidade ou confira a configuração do servidor."_cp};
    case EBADF:
      return {"a porta não está aberta"_cp, "clique em \"Iniciar\" para abrir a porta."_cp};
    default:
      return {"falha na comunicação com o servidor "_cp + server, checkServer};
  }
}

// The network case comes first because its remedies concern a server, not an adapter, even when
// deviceLeft is set too. For a local port, deviceLeft then outranks the error number.
Explanation explain(const SerialFailure& failure) {
  if (!failure.networkPort.empty()) return explainNetwork(failure);
  if (failure.deviceLeft) return deviceLeftExplanation();
  switch (failure.linuxError) {
    case EACCES:
    case EPERM:
      return {"este usuário não tem permissão para usar o dispositivo"_cp,
              "inclua o usuário no grupo dialout com o comando\n"_cp + dialoutCommand(failure.userName) +
                  "\ne depois saia da sessão e entre de novo."_cp};
    case EBUSY:
    case EAGAIN:  // a lock held by another program
      return {busyReason(failure), busyFix(failure), busyLockLines(failure)};
    case ENOENT:
    case ENXIO:
    case ENOTDIR:
    case ELOOP:
      return {"o dispositivo não existe; o adaptador está desconectado"_cp,
              "conecte o adaptador USB e escolha a porta de novo na lista."_cp};
    // These two read as an unplugged adapter even when the caller did not set deviceLeft.
    case ENODEV:
    case EIO:
      return deviceLeftExplanation();
    case EINVAL:
      return {"o dispositivo não aceita "_cp + speedText(failure.bitsPerSecond),
              "use um adaptador que aceite essa velocidade ou escolha outra velocidade nas configurações do programa."_cp};
    case ENOTTY:
      return {"o dispositivo não é uma porta serial"_cp, "escolha outra porta na lista."_cp};
    case EBADF:
      return {"a porta não está aberta"_cp, "clique em \"Iniciar\" para abrir a porta."_cp};
    default:
      return {"falha do sistema"_cp, "tente de novo; se a falha continuar, desconecte e conecte o adaptador."_cp};
  }
}

}  // namespace

// Builds, for example, "Dispositivo: /dev/ttyUSB0", then "Motivo: " with reason, note and full
// stop, any lock file lines, and last "Solução: " with the fix.
Bytes serialFailureAdvice(const SerialFailure& failure) {
  const Explanation explanation = explain(failure);
  Bytes advice = deviceLine(failure);
  if (!advice.empty()) advice += "\n";
  // A failed name lookup is explained by the resolver's own text, which takes the place of the
  // errno note.
  const Bytes note = failure.resolverProblem.empty() ? linuxErrorNote(failure.linuxError) : "(" + failure.resolverProblem + ")";
  advice += "Motivo: " + explanation.reason + " " + note + "." + explanation.moreLines;
  advice += "\nSolução: "_cp + explanation.fix;
  return advice;
}

Bytes openFailureText(const Bytes& port, const std::exception_ptr& error) {
  return withAdvice("Falha ao abrir a porta " + port, error);
}

// The failure is copied, not moved, because the same call also reads it to write the advice and
// the order in which arguments are evaluated is not fixed.
EComPort::EComPort(const std::string& step, SerialFailure failure, int windowsError)
    : EComPort(step, failure, windowsError, serialFailureAdvice(failure)) {}

// The other constructors end here. Advice passed in by the caller is kept as it is, without
// running serialFailureAdvice().
EComPort::EComPort(const std::string& step, SerialFailure failure, int windowsError, Bytes advice)
    : AdvisedError(step + " (win error code: " + std::to_string(windowsError) + ")", std::move(advice)),
      failure_(std::move(failure)),
      windowsError_(windowsError) {}

// Copies the failure for the same reason: its linuxError is read in the same call.
EComPort::EComPort(const std::string& step, SerialFailure failure)
    : EComPort(step, failure, windowsErrorCode(failure.linuxError)) {}

namespace {
SerialFailure failureOf(int linuxError) {
  SerialFailure failure;
  failure.linuxError = linuxError;
  return failure;
}

SerialFailure leaving(SerialFailure failure) {
  failure.deviceLeft = true;
  return failure;
}
}  // namespace

// For steps that know only the error number: with no port or device named, the advice starts at
// "Motivo".
EComPort::EComPort(const std::string& step, int linuxError) : EComPort(step, failureOf(linuxError)) {}

// leaving() sets the flag before the advice is written, so the text says that the device or
// connection was lost, whatever linuxError holds.
EDeviceGone::EDeviceGone(const std::string& step, SerialFailure failure)
    : EComPort(step, leaving(std::move(failure)), kWindowsDeviceNotConnected) {}

EDeviceGone::EDeviceGone(const std::string& step, SerialFailure failure, Bytes advice)
    : EComPort(step, leaving(std::move(failure)), kWindowsDeviceNotConnected, std::move(advice)) {}

}  // namespace lumtor
