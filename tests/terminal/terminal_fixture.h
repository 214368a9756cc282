#pragma once
// The whole program on virtual time, driven as a technician would drive the communication page.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "testing/test_rig.h"

namespace lumtor::doubles {

class TerminalPage : public ::testing::Test {
 public:
  void SetUp() override {
    rig.start();
    form().edPorta.setText("COM3");
  }

  MainForm& form() { return rig.app->form(); }
  // What was typed since the last finished command: the log's unfinished last line.
  Bytes typedLine() {
    const Bytes log = form().mmLog.text();
    const std::size_t end = log.rfind("\r\n");
    return end == Bytes::npos ? log : log.substr(end + 2);
  }
  ComPort& port() { return rig.app->port(); }

  // What the view does with a user's action: run it through the dispatcher.
  void user(const std::function<void()>& action) { rig.app->dispatcher().run(action); }
  void selectPage(int page) {
    user([&] { form().pcPaginas.userSelect(page); });
  }
  void type(const Bytes& keys) {
    for (char key : keys) user([&] { form().mmComunicacao.userKeyPress(key); });
  }
  // The switcher sends one chunk; the program takes it before the next one arrives.
  void receive(const Bytes& chunk) {
    rig.serial.arrive(chunk);
    rig.loop.advance(1);
  }
  // Selects the communication page, which opens the port, with the three boxes set as given.
  void openPage(bool add = true, bool numbers = true, bool hexa = false) {
    selectPage(MainForm::kPageComunicacao);
    ASSERT_TRUE(rig.serial.isOpen());
    form().cbAdd.setChecked(add);
    form().cbNLinhas.setChecked(numbers);
    form().cbHexa.setChecked(hexa);
  }

  TestRig rig;
};

}  // namespace lumtor::doubles
