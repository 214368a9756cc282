/*
 * Splits the stored records into those to remove and those to keep, in one pass from oldest to
 * newest, with names settling equal times.
 */
#include "core/record/retention.h"

#include <algorithm>

namespace lumtor::record {

RetentionPlan planRetention(std::vector<StoredRecord> records, std::int64_t nowMs, std::uint64_t currentBytes,
                            const RetentionLimits& limits) {
  std::sort(records.begin(), records.end(), [](const StoredRecord& a, const StoredRecord& b) {
    return a.modifiedMs != b.modifiedMs ? a.modifiedMs < b.modifiedMs : a.name < b.name;
  });
  std::uint64_t total = currentBytes;
  for (const StoredRecord& r : records) total += r.bytes;
  RetentionPlan plan;
  for (StoredRecord& r : records) {
    bool tooOld = nowMs - r.modifiedMs > limits.maxAgeMs;
    // The total shrinks with each removal, so removal for size stops once the rest fits: records
    // of 60, 30 and 20 bytes under a limit of 70 make 110, dropping the 60 leaves 50, and the
    // other two stay unless too old.
    if (tooOld || total > limits.maxBytes) {
      total -= r.bytes;
      plan.remove.push_back(std::move(r));
    } else {
      plan.keep.push_back(std::move(r));
    }
  }
  return plan;
}

}  // namespace lumtor::record
