#include "core/state/program_state.h"

namespace lumtor {

namespace {
// What starting a search and the Reset share: a fresh search state, no query waiting, nothing read.
void beginSearchState(ProgramState& v, bool active) {
  v.QueryKind = PendingQuery::None;
  v.SearchStep = kFirstSearchStep;
  v.RxBuffer.clear();
  v.SearchActive = active;
  v.SearchInterval = 1000;
}
}  // namespace

void startSearch(ProgramState& v) { beginSearchState(v, true); }

void resetSearch(ProgramState& v) {
  beginSearchState(v, false);
  v.PollDue = true;
  v.PollIndex = 0;
}

}  // namespace lumtor
