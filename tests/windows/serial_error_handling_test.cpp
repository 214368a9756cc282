// What the Win32 serial device does with the Windows error codes that Wine cannot produce on a
// pseudo-terminal: a port held by another program, a refused speed, an adapter pulled out. The
// calls are a stand-in that answers with those codes; the names say so: the code's handling,
// not Wine's behaviour.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "windows/win32_event_loop.h"
#include "windows/win32_serial_device.h"

namespace lumtor::windows_tests {
namespace {

using namespace std::chrono_literals;
using windows_platform::CommApi;
using windows_platform::Win32EventLoop;
using windows_platform::Win32SerialDevice;

// Answers as a driver would; each failure is set by the test.
struct ScriptedComm : CommApi {
  struct State {
    unsigned long openError = 0, setupError = 0, speedError = 0, writeError = 0, queueError = 0;
    unsigned long shortWrite = 0;  // bytes written before the time-out, when not 0
    OVERLAPPED* read = nullptr;    // the pending read
    char* buffer = nullptr;
    unsigned long asked = 0;
    std::string arrived;            // bytes for the pending read
    unsigned long readError = 0;    // the pending read ends with this
    bool readDone = false;
    std::string written;
    unsigned long error = 0;
    int opens = 0;
  };
  explicit ScriptedComm(std::shared_ptr<State> state) : s(std::move(state)) {}

  bool failWith(unsigned long error) {
    s->error = error;
    return false;
  }
  Handle open(const std::wstring&) override {
    ++s->opens;
    if (s->openError) {
      s->error = s->openError;
      return nullptr;
    }
    return reinterpret_cast<Handle>(0x10);
  }
  bool close(Handle) override { return true; }
  bool setup(Handle) override { return s->setupError ? failWith(s->setupError) : true; }
  bool setSpeed(Handle, int) override { return s->speedError ? failWith(s->speedError) : true; }
  bool startRead(Handle, void* overlapped, char* buffer, unsigned long size) override {
    s->read = static_cast<OVERLAPPED*>(overlapped);
    s->buffer = buffer;
    s->asked = size;
    s->readDone = false;
    ::ResetEvent(s->read->hEvent);
    return failWith(ERROR_IO_PENDING);
  }
  bool readResult(Handle, void*, unsigned long& got, bool) override {
    if (!s->readDone) return failWith(ERROR_IO_INCOMPLETE);
    if (s->readError) return failWith(s->readError);
    got = static_cast<unsigned long>(std::min<std::size_t>(s->arrived.size(), s->asked));
    std::memcpy(s->buffer, s->arrived.data(), got);
    s->arrived.erase(0, got);
    return true;
  }
  bool write(Handle, const char* bytes, unsigned long size, std::chrono::milliseconds, unsigned long& written) override {
    if (s->writeError) return failWith(s->writeError);
    written = s->shortWrite ? s->shortWrite : size;
    s->written.append(bytes, written);
    return true;
  }
  bool cancel(Handle, void*) override {
    s->readDone = true;
    s->readError = ERROR_OPERATION_ABORTED;
    return true;
  }
  bool purge(Handle) override { return true; }
  bool queued(Handle, unsigned long& count) override {
    if (s->queueError) return failWith(s->queueError);
    count = 0;
    return true;
  }
  unsigned long lastError() override { return s->error; }

  std::shared_ptr<State> s;
};

class WindowsCodes : public ::testing::Test {
 protected:
  WindowsCodes() : device(loop, std::make_unique<ScriptedComm>(state)) {}

  void openLine() {
    device.open("COM5");
    device.applyLineSettings(115200);
  }
  // The pending read ends: with bytes, or with an error.
  void readEnds(const std::string& bytes, unsigned long error = 0) {
    state->arrived = bytes;
    state->readError = error;
    state->readDone = true;
    ::SetEvent(state->read->hEvent);
    loop.runFor(20);
  }
  // The message of what `operation` raises, "" when it raises nothing; `gone` whether it says
  // that the device has left.
  std::string raised(const std::function<void()>& operation, bool* gone = nullptr) {
    try {
      operation();
    } catch (const EDeviceGone& error) {
      if (gone) *gone = true;
      return error.what();
    } catch (const EComPort& error) {
      if (gone) *gone = false;
      lastAdvice = cp1252ToUtf8(error.advice());
      return error.what();
    }
    return "";
  }

  std::shared_ptr<ScriptedComm::State> state = std::make_shared<ScriptedComm::State>();
  Win32EventLoop loop;
  Win32SerialDevice device;
  std::string lastAdvice;
};

TEST_F(WindowsCodes, TheCodesHandlingOfARefusedOpenNamesTheCodeAndTheCause) {
  const struct {
    unsigned long error;
    const char* reason;
    const char* fix;
  } cases[] = {
      // Windows refuses a second opener of a COM port so (Wine lets it in).
      {ERROR_ACCESS_DENIED, "a porta está em uso por outro programa", "feche o outro programa que usa a porta"},
      {ERROR_SHARING_VIOLATION, "a porta está em uso por outro programa", "feche o outro programa"},
      {ERROR_FILE_NOT_FOUND, "o dispositivo não existe; o adaptador está desconectado", "conecte o adaptador USB"},
      {ERROR_GEN_FAILURE, "falha do sistema", "tente de novo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    state->openError = c.error;
    bool gone = true;
    EXPECT_EQ(raised([&] { device.open("COM5"); }, &gone),
              "Unable to open com port (win error code: " + std::to_string(c.error) + ")");
    EXPECT_FALSE(gone);
    EXPECT_NE(lastAdvice.find(c.reason), std::string::npos) << lastAdvice;
    EXPECT_NE(lastAdvice.find(c.fix), std::string::npos) << lastAdvice;
    EXPECT_NE(lastAdvice.find("(Windows: erro " + std::to_string(c.error) + ")"), std::string::npos) << lastAdvice;
    EXPECT_FALSE(device.isOpen());
    EXPECT_EQ(raised([&] { device.write("x", 100ms); }), "Unable to write to com port (win error code: 6)");
  }
}

TEST_F(WindowsCodes, ANetworkPortIsToldAsNotPartOfThisBuildWithoutTryingTheName) {
  bool gone = true;
  EXPECT_EQ(raised([&] { device.open("rfc2217://cabine-3:2001"); }, &gone),
            "Unable to open com port (win error code: 50)");
  EXPECT_FALSE(gone);
  EXPECT_NE(lastAdvice.find("Dispositivo: porta de rede cabine-3:2001"), std::string::npos) << lastAdvice;
  EXPECT_NE(lastAdvice.find("ainda não fazem parte desta versão para Windows"), std::string::npos) << lastAdvice;
  EXPECT_EQ(state->opens, 0);
  EXPECT_FALSE(device.isOpen());
}

TEST_F(WindowsCodes, TheCodesHandlingOfARefusedSpeedKeepsThePortAndNamesTheSpeed) {
  device.open("COM5");
  state->speedError = ERROR_INVALID_PARAMETER;
  EXPECT_EQ(raised([&] { device.applyLineSettings(230400); }), "Unable to apply the line settings (win error code: 87)");
  EXPECT_NE(lastAdvice.find("a velocidade de 230400 bit/s"), std::string::npos) << lastAdvice;
  EXPECT_TRUE(device.isOpen());
}

// Each code by which Windows tells of a pulled adapter, seen by each of the device's ways:
// told once, then raised by every operation, and the same name opens again once it is back.
TEST_F(WindowsCodes, TheCodesHandlingOfARemovedDeviceTellsItOnceWhereverItShows) {
  const unsigned long codes[] = {ERROR_DEVICE_REMOVED, ERROR_BAD_COMMAND, ERROR_NOT_READY, ERROR_DEVICE_NOT_CONNECTED};
  const char* const ways[] = {"the pending read", "a write", "the line's state"};
  for (unsigned long code : codes) {
    for (const char* way : ways) {
      SCOPED_TRACE(std::to_string(code) + " through " + way);
      *state = {};
      openLine();
      int told = 0;
      std::string toldText;
      device.watch([] {});
      device.watchPresence([&](const EDeviceGone& gone) {
        ++told;
        toldText = gone.what();
      });
      if (way == ways[0]) {
        readEnds("", code);
      } else if (way == ways[1]) {
        state->writeError = code;
        bool gone = false;
        EXPECT_EQ(raised([&] { device.write("V", 1000ms); }, &gone),
                  "Unable to write to com port (win error code: 1167)");
        EXPECT_TRUE(gone);
      } else {
        state->queueError = code;
        loop.runFor(1100);  // the once-a-second look
      }
      loop.runFor(20);
      EXPECT_EQ(told, 1);
      EXPECT_EQ(toldText, "The com port's device was removed (win error code: 1167)");
      bool gone = false;
      EXPECT_EQ(raised([&] { device.read(10); }, &gone), "Unable to read from com port (win error code: 1167)");
      EXPECT_TRUE(gone);
      EXPECT_EQ(raised([&] { device.write("V", 1000ms); }, &gone), "Unable to write to com port (win error code: 1167)");
      EXPECT_TRUE(gone);
      loop.runFor(1100);
      EXPECT_EQ(told, 1) << "told again";
      device.close();
      *state = {};
      openLine();
      EXPECT_EQ(device.write("V", 1000ms), 1u);
      device.close();
    }
  }
}

TEST_F(WindowsCodes, TheCodesHandlingOfWritesTellsAShortOneByItsCountAndAFailedOneByItsCode) {
  openLine();
  state->shortWrite = 2;
  EXPECT_EQ(device.write("ABCDE", 100ms), 2u);
  state->shortWrite = 0;
  state->writeError = ERROR_GEN_FAILURE;
  bool gone = true;
  EXPECT_EQ(raised([&] { device.write("V", 1000ms); }, &gone), "Unable to write to com port (win error code: 31)");
  EXPECT_FALSE(gone);
}

}  // namespace
}  // namespace lumtor::windows_tests
