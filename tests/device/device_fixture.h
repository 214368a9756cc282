#pragma once
// The whole program on virtual time with a scripted switcher on the far end of the line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/test_rig.h"
#include "tests/device/scripted_switcher.h"

namespace lumtor::doubles {

class DeviceTest : public ::testing::Test {
 public:
  struct Sent {
    std::int64_t timeMs;
    Bytes bytes;
    int bitsPerSecond;
    bool operator==(const Sent&) const = default;
  };

 protected:
  void SetUp() override { rig.start(); }

  Lumtor& app() { return *rig.app; }
  MainForm& form() { return rig.app->form(); }
  bool lineOpen() const { return rig.serial.isOpen(); }
  bool ticking(const std::string& timer) const { return rig.ticking(timer); }

  // The user types the port name and clicks "Iniciar"; times are counted from this click.
  void clickIniciar(const Bytes& portName = "COM3") {
    form().edPorta.setText(portName);
    start_ = rig.loop.nowMs();
    form().btnIniciar.userClick();
  }
  // Opens the port at 115200 bit/s without a search: the speed chosen in the settings dialog, the
  // port opened by the communication page, then back to the configuration page.
  void openPort() {
    rig.inSettingsDialog([](SettingsForm& settings) { settings.cmbBaud.userSelect(0); });
    form().edPorta.setText("COM3");
    form().pcPaginas.userSelect(MainForm::kPageComunicacao);
    form().pcPaginas.userSelect(MainForm::kPageConfiguracao);
    ASSERT_EQ(rig.serial.speed(), 115200);
  }
  // A default write on the switcher just found: the search that follows finds it again at 3150
  // and arms the read-back of the settings.
  void writeDefaultsAfterAHit() {
    clickIniciar();
    at(1150);
    form().btnGravar.userClick();
    at(3150);
  }
  // A default write whose read-back never started: "Parar" came before the switcher was found again.
  void leaveAReadBackPending() {
    clickIniciar();
    at(1150);
    form().btnGravar.userClick();
    form().btnParar.userClick();
    device.heard.clear();
    rig.serial.clearWrites();
  }
  void at(std::int64_t msAfterStart) { rig.loop.advanceTo(start_ + msAfterStart); }
  std::int64_t now() { return rig.loop.nowMs() - start_; }

  // Times of a timer's ticks since the click.
  std::vector<std::int64_t> ticksOf(const std::string& timer) const {
    std::vector<std::int64_t> times;
    for (const auto& tick : rig.loop.ticks()) {
      if (tick.timer == timer && tick.timeMs >= start_) times.push_back(tick.timeMs - start_);
    }
    return times;
  }
  // What the switcher heard, as (time since the click, bytes, speed).
  std::vector<Sent> sent() const {
    std::vector<Sent> all;
    for (const auto& h : device.heard) all.push_back({h.timeMs - start_, h.bytes, h.bitsPerSecond});
    return all;
  }
  std::vector<Bytes> logLines() { return form().mmLog.lines(); }
  // "hh:mm:ss:zzz" of a moment after the click; the rig's day starts at 10:00:00.000.
  std::string stampAt(std::int64_t msAfterStart) const {
    std::int64_t ms = start_ + msAfterStart;
    return "10:" + zeroPadded(ms / 60000, 2) + ":" + zeroPadded(ms / 1000 % 60, 2) + ":" + zeroPadded(ms % 1000, 3);
  }

  TestRig rig;
  ScriptedSwitcher device{rig.loop, rig.serial};
  std::int64_t start_ = 0;
};

inline void PrintTo(const DeviceTest::Sent& s, std::ostream* os) {
  *os << "{" << s.timeMs << ", \"" << s.bytes << "\", " << s.bitsPerSecond << "}";
}

}  // namespace lumtor::doubles
