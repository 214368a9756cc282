// What a technician reads when a serial step fails: the Windows code in the program's own first
// line, and under it the device, the reason with the Linux error, and the fix.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/events/dispatcher.h"
#include "core/serial/serial_failure.h"
#include "testing/case_names.h"
#include "testing/recording_platform.h"

namespace lumtor {
namespace {

using doubles::NameFromWhat;

// Builds a failure on one fixed port, device path and user, so the expected texts can spell them
// out; the Linux error, the speed and the holders are what a case varies. The speed stays 0 except
// in the cases for EINVAL, where the advice quotes 230400.
SerialFailure failureOf(int linuxError, int bitsPerSecond = 0, std::vector<PortHolder> holders = {}) {
  SerialFailure failure;
  failure.linuxError = linuxError;
  failure.portName = "COM3";
  failure.devicePath = "/dev/ttyUSB0";
  failure.bitsPerSecond = bitsPerSecond;
  failure.userName = "joana";
  failure.holders = std::move(holders);
  return failure;
}

// ModemManager probing the adapter: it holds the port, and sysfs gave the adapter's USB ids or not.
SerialFailure heldByModemManager(const std::string& vendor, const std::string& product) {
  // One holder with a process number and a name but no lock file path. The USB ids go in as given;
  // when both are empty the advice is expected to show VVVV and PPPP in their place, with a
  // udevadm command to look them up.
  SerialFailure failure = failureOf(EBUSY, 0, {{812, "ModemManager", ""}});
  failure.usbVendor = vendor;
  failure.usbProduct = product;
  return failure;
}

struct ErrnoCase {
  const char* what;
  SerialFailure failure;
  int windowsCode;
  // UTF-8 pieces the advice must hold, in this order.
  std::vector<std::string> advice;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case name with it;
// without it a failure message would dump the raw bytes of the struct.
void PrintTo(const ErrnoCase& c, std::ostream* out) { *out << c.what; }

class ErrnoTableTest : public ::testing::TestWithParam<ErrnoCase> {};

TEST_P(ErrnoTableTest, TheWindowsCodeLeadsAndTheAdviceSaysWhereWhyAndWhatToDo) {
  const ErrnoCase& c = GetParam();
  const EComPort error("Unable to open com port", c.failure);

  EXPECT_EQ(error.windowsError(), c.windowsCode);
  // The caller's sentence comes first, and the number in brackets is the Windows code, not the
  // Linux one: EACCES is 13 on Linux and reads as 5 here.
  EXPECT_EQ(std::string(error.what()), "Unable to open com port (win error code: " + std::to_string(c.windowsCode) + ")");
  // advice() returns code page 1252 bytes, so it is turned into UTF-8 before it meets the accented
  // literals of the table.
  const std::string advice = cp1252ToUtf8(error.advice());
  // rfind from position 0 can match at the very start or not at all, which makes it a prefix test.
  EXPECT_EQ(advice.rfind("Dispositivo: /dev/ttyUSB0\nMotivo: ", 0), 0u) << advice;
  std::size_t at = 0;
  for (const std::string& piece : c.advice) {
    std::size_t found = advice.find(piece, at);
    // This has to stop the test: npos plus the length of the piece wraps round to a small
    // position, and the next search would begin again near the start. Moving `at` past each find
    // is what makes the order count.
    ASSERT_NE(found, std::string::npos) << "missing \"" << piece << "\" in:\n" << advice;
    at = found + piece.size();
  }
  // Searched from the start, not from `at`, because some cases have already walked past this
  // heading.
  EXPECT_NE(advice.find("\nSolução: "), std::string::npos) << advice;
}

// Several Linux errors share one Windows code: EACCES, EBUSY and EAGAIN give 5, ENOENT and ENXIO
// give 2, ENODEV and EIO give 1167. EPROTO stands for an error the advice has no name for: it
// gives 31 and the text shows the bare number.
INSTANTIATE_TEST_SUITE_P(
    Errors, ErrnoTableTest,
    ::testing::Values(
        ErrnoCase{"EACCES forbidden", failureOf(EACCES), 5,
                  {"não tem permissão", "(Linux: EACCES, erro 13)", "grupo dialout", "\nsudo usermod -aG dialout joana\n",
                   "saia da sessão e entre de novo"}},
        ErrnoCase{"EBUSY held by a program",
                  failureOf(EBUSY, 0, {{4321, "minicom", ""}, {77, "", "/run/lock/LCK..ttyUSB0"}}), 5,
                  {"em uso por outro programa: minicom (processo 4321)", "(Linux: EBUSY, erro 16).",
                   "\nArquivo de trava: /run/lock/LCK..ttyUSB0, de processo 77", "encerre o processo 4321"}},
        ErrnoCase{"EBUSY held by ModemManager", heldByModemManager("0403", "6001"), 5,
                  {"em uso por outro programa: ModemManager (processo 812)", "Solução: o ModemManager testa",
                   "\necho 'ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"6001\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"' | "
                   "sudo tee /etc/udev/rules.d/99-lumtor-adaptador.rules\nsudo udevadm control --reload-rules\n",
                   "desconecte e conecte o adaptador de novo"}},
        ErrnoCase{"EBUSY held by ModemManager on an adapter sysfs does not name", heldByModemManager("", ""), 5,
                  {"ModemManager (processo 812)", "ATTRS{idVendor}==\"VVVV\", ATTRS{idProduct}==\"PPPP\"",
                   "udevadm info -q property -n /dev/ttyUSB0", "desconecte e conecte"}},
        ErrnoCase{"EAGAIN from the lock", failureOf(EAGAIN), 5,
                  {"em uso por outro programa (Linux: EAGAIN", "feche o outro programa"}},
        ErrnoCase{"ENOENT missing", failureOf(ENOENT), 2,
                  {"não existe", "(Linux: ENOENT, erro 2)", "conecte o adaptador USB"}},
        ErrnoCase{"ENXIO missing", failureOf(ENXIO), 2, {"não existe", "(Linux: ENXIO, erro 6)", "conecte o adaptador"}},
        ErrnoCase{"ENODEV gone", failureOf(ENODEV), 1167,
                  {"foi desconectado", "(Linux: ENODEV, erro 19)", "conecte o adaptador de novo", "\"Iniciar\""}},
        ErrnoCase{"EIO gone", failureOf(EIO), 1167, {"foi desconectado", "(Linux: EIO, erro 5)"}},
        ErrnoCase{"EINVAL speed refused", failureOf(EINVAL, 230400), 87,
                  {"não aceita a velocidade de 230400 bit/s", "(Linux: EINVAL, erro 22)", "outra velocidade"}},
        ErrnoCase{"ENOTTY not a serial port", failureOf(ENOTTY), 1, {"não é uma porta serial", "outra porta"}},
        ErrnoCase{"EBADF port closed", failureOf(EBADF), 6, {"não está aberta", "\"Iniciar\""}},
        ErrnoCase{"unnamed error", failureOf(EPROTO), 31, {"falha do sistema (Linux: erro " + std::to_string(EPROTO) + ")"}}),
    NameFromWhat());

TEST(SerialFailureTest, ANameThatLeadsNowhereIsSaidSo) {
  SerialFailure failure = failureOf(ENOENT);
  // With neither a device path nor a link target, the first line falls back to the port name that
  // was looked for.
  failure.devicePath.clear();
  EXPECT_EQ(cp1252ToUtf8(EComPort("Unable to open com port", failure).advice()).rfind(
                "Dispositivo: nenhum tem o nome COM3\nMotivo: o dispositivo não existe", 0),
            0u);
}

TEST(SerialFailureTest, ANameWhoseLinkLeadsNowhereNamesWhereItPoints) {
  SerialFailure failure = failureOf(ENOENT);
  failure.devicePath.clear();
  failure.linkTarget = "/dev/ttyUSB4";
  EXPECT_EQ(cp1252ToUtf8(EComPort("Unable to open com port", failure).advice()).rfind(
                "Dispositivo: nenhum tem o nome COM3; o link COM3 aponta para /dev/ttyUSB4, onde não há dispositivo\n"
                "Motivo: o dispositivo não existe", 0),
            0u);
}

TEST(SerialFailureTest, TheErrorReportShowsTheFirstLineThenTheAdvice) {
  doubles::RecordingDialogs dialogs;
  Dispatcher dispatcher(dialogs);
  // run() catches what the lambda throws and hands it to the dialogs as a single report; an
  // exception that escaped it would fail the test here.
  dispatcher.run([] { throw EComPort("Unable to write to com port", failureOf(EIO)); });
  ASSERT_EQ(dialogs.errorReports.size(), 1u);
  // The report is what(), a blank line and then advice(). It matches accented literals with no
  // conversion, so the recorder holds UTF-8, unlike advice() itself.
  EXPECT_EQ(dialogs.errorReports[0],
            "Unable to write to com port (win error code: 1167)\n\n"
            "Dispositivo: /dev/ttyUSB0\n"
            "Motivo: o dispositivo não responde mais; o adaptador foi desconectado (Linux: EIO, erro 5).\n"
            "Solução: conecte o adaptador de novo e clique em \"Iniciar\".");
}

// However the loss showed itself, it is one failure to the user: the device is not connected.
TEST(SerialFailureTest, ADeviceThatLeftIsCode1167WhateverTheLinuxErrorThatShowedIt) {
  // ENXIO shows that the class decides the code: through EComPort it gives 2, a missing device,
  // while EDeviceGone gives 1167 and still returns ENXIO from linuxError().
  for (int linuxError : {EIO, ENODEV, ENXIO}) {
    SCOPED_TRACE(linuxError);
    const EDeviceGone gone("Unable to write to com port", failureOf(linuxError));
    EXPECT_EQ(gone.windowsError(), 1167);
    EXPECT_EQ(std::string(gone.what()), "Unable to write to com port (win error code: 1167)");
    EXPECT_EQ(gone.linuxError(), linuxError);
    EXPECT_EQ(gone.devicePath(), "/dev/ttyUSB0");
    const std::string advice = cp1252ToUtf8(gone.advice());
    EXPECT_EQ(advice.rfind("Dispositivo: /dev/ttyUSB0\nMotivo: o dispositivo não responde mais; o adaptador foi desconectado (Linux: ", 0), 0u)
        << advice;
  }
}

// The port announces a loss once by itself; the failed operations that meet it show no box.
TEST(SerialFailureTest, TheErrorReportLeavesALossToThePortsOwnAnnouncement) {
  doubles::RecordingDialogs dialogs;
  Dispatcher dispatcher(dialogs);
  // The same EIO thrown as EComPort does get a report in an earlier test, so the type of the
  // exception silences the box, not the error number. The second run shows that the dispatcher
  // still reports other failures after a silent one.
  dispatcher.run([] { throw EDeviceGone("Unable to write to com port", failureOf(EIO)); });
  EXPECT_TRUE(dialogs.errorReports.empty());
  dispatcher.run([] { throw EComPort("Unable to write to com port", failureOf(EINVAL)); });
  EXPECT_EQ(dialogs.errorReports.size(), 1u);
}

}  // namespace
}  // namespace lumtor
