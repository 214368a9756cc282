#pragma once
// What a technician reads under "Unable to write to <file>": where, why and the fix, in
// Portuguese, as the serial errors tell theirs.
#include <string>
#include <system_error>

#include "core/text/bytes.h"

namespace lumtor::ini {

// The reason a file of settings was not written when its content could not be understood (no
// encoding an editor saves): it is then left as it is.
inline const std::error_code kNotUnderstood = std::make_error_code(std::errc::illegal_byte_sequence);

Bytes writeFailureAdvice(const std::string& path, std::error_code reason);

// The warning of a file whose content cannot be understood, seen when it is read.
Bytes notUnderstoodWarning(const std::string& path);

}  // namespace lumtor::ini
