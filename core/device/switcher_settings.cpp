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

void SwitcherSettings::set(SwitcherSetting setting, int code, SettingValue::Origin origin) {
  const std::vector<Bytes>& items = settingItems(setting);
  SettingValue& value = values_[slot(setting)];
  if (code == value.code) return;
  const bool known = code >= 0 && static_cast<std::size_t>(code) < items.size();
  value = known ? SettingValue{origin, code, items[static_cast<std::size_t>(code)]} : SettingValue{};
}

void SwitcherSettings::type(SwitcherSetting setting, Bytes text) {
  SettingValue& value = values_[slot(setting)];
  value = SettingValue{text.empty() ? SettingValue::Origin::NotKnown : SettingValue::Origin::Typed, -1, std::move(text)};
}

bool SwitcherSettings::noneKnown() const {
  return std::none_of(values_.begin(), values_.end(), [](const SettingValue& v) { return v.known(); });
}

bool SwitcherSettings::allKnown() const {
  return std::all_of(values_.begin(), values_.end(), [](const SettingValue& v) { return v.known(); });
}

Bytes SwitcherSettings::summary() const {
  return values_[0].text + ", " + values_[1].text + ", " + values_[2].text;
}

}  // namespace lumtor
