#pragma once
// The switcher's three settings: queries, the write with its new search, the read-back, the Reset.
#include <cstdint>

#include "core/app/context.h"

namespace lumtor {

class DeviceConfiguration {
 public:
  explicit DeviceConfiguration(Context& ctx) : ctx_(ctx) {}
  void btSTBAUDClick();
  void btSTVEL485Click();
  void btESCClick();
  void btnGravarClick();
  void tmConfigTimer();
  void btnRestStatusClick();
  // Run by the receive handler on every page but the communication page.
  void takeQueryReply();
  // Ends the read-back for good, also from inside its waits: the port it asks on is gone.
  void stopReadBack();

  // How long the read-back waits for each value it asks for.
  static constexpr std::int64_t kReplyWaitMs = 3000;

 private:
  void query(const char* logText, const Bytes& command, PendingQuery kind);
  // The box a query of `kind` fills, or null for a kind that belongs to no box.
  ComboBox* boxOf(PendingQuery kind);
  // "Porta COM fechada!" as the whole log, back on page 0; false when the port is closed.
  bool portOpenOrSay();
  // The three boxes' texts, for the session record.
  std::string settingsShown() const;
  Context& ctx_;
  bool readBackStopped_ = false;
};

}  // namespace lumtor
