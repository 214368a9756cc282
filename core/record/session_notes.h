#pragma once
// The handlers' word to the session record about what the program is doing.
#include <string_view>

#include "core/record/record_format.h"

namespace lumtor {

class SessionNotes {
 public:
  virtual ~SessionNotes() = default;
  virtual void note(record::StateChange change, std::string_view detail) = 0;
};

}  // namespace lumtor
