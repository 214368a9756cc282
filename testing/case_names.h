#pragma once
// Names each case of a value table after its `what` text: letters and digits kept, anything else
// an underscore, so CTest lists "Cases/Suite.Test/usb_first" rather than an index.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace lumtor::doubles {

struct NameFromWhat {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    std::string name = info.param.what;
    for (char& ch : name) {
      if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
  }
};

}  // namespace lumtor::doubles
