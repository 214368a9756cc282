#pragma once
// How long session records are kept: a record older than the age limit goes, and the oldest go
// (the earlier parts of the session being recorded included) while all of them together pass
// the size limit.
#include <cstdint>
#include <vector>

#include "core/platform/session_files.h"

namespace lumtor::record {

struct RetentionLimits {
  std::int64_t maxAgeMs = 30LL * 24 * 60 * 60 * 1000;
  std::uint64_t maxBytes = 100ULL * 1000 * 1000;
  // A record that grows past this goes on in a new part, so the allowance can give up a long
  // session's oldest hours and keep its newest.
  std::uint64_t partBytes = 10ULL * 1000 * 1000;
};

struct RetentionPlan {
  std::vector<StoredRecord> remove;  // oldest first
  std::vector<StoredRecord> keep;    // oldest first
};

// `records` are the stored ones (other files of the folder left out); `currentBytes` is what the
// record being written holds, which counts towards the size but is never removed.
RetentionPlan planRetention(std::vector<StoredRecord> records, std::int64_t nowMs, std::uint64_t currentBytes,
                            const RetentionLimits& limits);

}  // namespace lumtor::record
