/*
 * Turns the codes of the three settings into texts and names and back, and keeps the value held
 * for each setting. A code is a position in its setting's list, so the list of display texts and
 * the list of plain names must keep the same order. Values enter by code or as typed text, and the
 * queries at the end read all three together.
 */
#include "core/device/switcher_settings.h"

#include <algorithm>

#include "core/serial/switcher_speeds.h"

namespace lumtor {

const std::vector<Bytes>& settingItems(SwitcherSetting setting) {
  static const std::vector<Bytes> speeds = speedItemsBySwitcherCode();
  static const std::vector<Bytes> rs485 = {"177 kbps", "345 kbps"};
  static const std::vector<Bytes> esc = {"ESC - V3.0", "ESC - V2.0"};
  switch (setting) {
    case SwitcherSetting::SerialSpeed: return speeds;
    case SwitcherSetting::Rs485Speed: return rs485;
    case SwitcherSetting::EscVersion: break;
  }
  return esc;
}

// Speeds are placed by their switcher code, not by their order in the table, so the codes must run
// from 0 without gaps.
std::vector<std::string> settingValueNames(SwitcherSetting setting) {
  switch (setting) {
    case SwitcherSetting::SerialSpeed: {
      std::vector<std::string> names(kSwitcherSpeeds.size());
      for (const SwitcherSpeed& speed : kSwitcherSpeeds) {
        names[static_cast<std::size_t>(speed.switcherCode)] = std::to_string(speed.bitsPerSecond);
      }
      return names;
    }
    case SwitcherSetting::Rs485Speed: return {"177", "345"};
    case SwitcherSetting::EscVersion: break;
  }
  return {"3.0", "2.0"};
}

std::string settingValueName(SwitcherSetting setting, int code) {
  const std::vector<std::string> names = settingValueNames(setting);
  return code >= 0 && static_cast<std::size_t>(code) < names.size() ? names[static_cast<std::size_t>(code)] : std::string();
}

// Only the whole plain name matches: for the RS485 speed "345" gives 1, while "345 kbps" gives
// nothing.
std::optional<int> settingCodeOf(SwitcherSetting setting, std::string_view name) {
  const std::vector<std::string> names = settingValueNames(setting);
  const auto found = std::find(names.begin(), names.end(), name);
  if (found == names.end()) return std::nullopt;
  return static_cast<int>(found - names.begin());
}

void SwitcherSettings::set(SwitcherSetting setting, int code, SettingValue::Origin origin) {
  const std::vector<Bytes>& items = settingItems(setting);
  SettingValue& value = values_[slot(setting)];
  // The code already held changes nothing, so its first origin stays; typed text holds -1 and
  // survives a set to -1.
  if (code == value.code) return;
  const bool known = code >= 0 && static_cast<std::size_t>(code) < items.size();
  value = known ? SettingValue{origin, code, items[static_cast<std::size_t>(code)]} : SettingValue{};
}

void SwitcherSettings::type(SwitcherSetting setting, Bytes text) {
  SettingValue& value = values_[slot(setting)];
  // Braces evaluate left to right, so the emptiness test runs before the text is moved away.
  value = SettingValue{text.empty() ? SettingValue::Origin::NotKnown : SettingValue::Origin::Typed, -1, std::move(text)};
}

bool SwitcherSettings::noneKnown() const {
  return std::none_of(values_.begin(), values_.end(), [](const SettingValue& v) { return v.known(); });
}

// Not the opposite of noneKnown: with one or two values known, both are false.
bool SwitcherSettings::allKnown() const {
  return std::all_of(values_.begin(), values_.end(), [](const SettingValue& v) { return v.known(); });
}

Bytes SwitcherSettings::summary() const {
  return values_[0].text + ", " + values_[1].text + ", " + values_[2].text;
}

}  // namespace lumtor
