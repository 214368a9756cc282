#pragma once
// Whether the search side holds the line. Test mode polls only while it does not, and a search
// goes on only while it does. Stopping test mode claims the line for the search side, so a later
// "Cancelar" still finds something to cancel, and starting test mode takes the claim away from a
// search that was running.
namespace lumtor {

class SearchClaim {
 public:
  bool held() const { return held_; }
  void take() { held_ = true; }
  void release() { held_ = false; }
  void set(bool held) { held_ = held; }

 private:
  bool held_ = false;
};

}  // namespace lumtor
