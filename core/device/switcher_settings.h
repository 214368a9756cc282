#pragma once
// The switcher's three settings as the program knows them: for each, nothing, the value the
// switcher reported, or what the user chose or typed. An item's position is the code the
// switcher stores, reports and accepts.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/bytes.h"

namespace lumtor {

enum class SwitcherSetting : std::uint8_t { SerialSpeed, Rs485Speed, EscVersion };
inline constexpr SwitcherSetting kSwitcherSettings[] = {SwitcherSetting::SerialSpeed, SwitcherSetting::Rs485Speed,
                                                        SwitcherSetting::EscVersion};

// What "Gravar" writes when nothing is known: 115200 bit/s, 345 kbit/s, ESC return 3.0.
inline constexpr int kDefaultSettingCodes[] = {1, 1, 0};

// The texts of a setting's values, by the switcher's code.
const std::vector<Bytes>& settingItems(SwitcherSetting setting);
// A value as the command line names it ("115200" bit/s, "345" kbit/s, "3.0"), by the switcher's
// code; empty for a code that is no value.
std::string settingValueName(SwitcherSetting setting, int code);
// The code of the value so named, if one is.
std::optional<int> settingCodeOf(SwitcherSetting setting, std::string_view name);
// Every value's name, by code.
std::vector<std::string> settingValueNames(SwitcherSetting setting);

struct SettingValue {
  enum class Origin : std::uint8_t { NotKnown, ReadBack, Chosen, Typed };
  Origin origin = Origin::NotKnown;
  int code = -1;  // -1 for a text typed by hand, or nothing
  Bytes text;     // empty: not known
  bool known() const { return !text.empty(); }
};

class SwitcherSettings {
 public:
  const SettingValue& operator[](SwitcherSetting setting) const { return values_[slot(setting)]; }
  // The code `code` of `origin`. The code the value already has changes nothing, so a text typed
  // by hand survives being set to -1; any other code that is no item (-1, past the last item)
  // forgets the value.
  void set(SwitcherSetting setting, int code, SettingValue::Origin origin);
  void type(SwitcherSetting setting, Bytes text);
  bool noneKnown() const;
  bool allKnown() const;
  // "115200, 345 kbps, ESC - V3.0", for the session record.
  Bytes summary() const;

 private:
  static std::size_t slot(SwitcherSetting setting) { return static_cast<std::size_t>(setting); }
  std::array<SettingValue, 3> values_{};
};

}  // namespace lumtor
