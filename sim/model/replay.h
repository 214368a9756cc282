#pragma once
// The switcher's side of a session record played back: each command the program sends is
// answered with what the switcher answered to it in the record, at the delay it took there.
// Where the program's commands depart from the record, a note says so: a command the record does
// not have next is looked for a little further on (the program skipped some), else it is left
// unanswered.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/record/record_format.h"

namespace lumtor::sim {

struct ReplayAnswer {
  std::int64_t delayMs = 0;  // from the moment the command arrived
  Bytes bytes;
  bool operator==(const ReplayAnswer&) const = default;
};

struct ReplayOutcome {
  std::vector<ReplayAnswer> answers;
  std::vector<std::string> notes;  // for the person watching, one line each
};

class Replay {
 public:
  // How many of the record's next commands are searched for one the program sends out of turn.
  static constexpr std::size_t kLookAhead = 64;

  explicit Replay(const std::vector<record::Event>& events);

  // What the switcher sent before the program's first command, timed from the opening.
  const std::vector<ReplayAnswer>& opening() const { return opening_; }
  // Bytes from the program, whose line runs at `bitsPerSecond`.
  ReplayOutcome receive(const Bytes& bytes, int bitsPerSecond);

  std::size_t commandCount() const { return steps_.size(); }
  std::size_t commandsLeft() const { return steps_.size() - next_; }

 private:
  struct Step {
    int line = 0;
    Bytes sent;
    int bitsPerSecond = 0;
    std::vector<ReplayAnswer> answers;
  };
  // The step at or after `from` (within the look-ahead) that the waiting bytes begin, or npos.
  std::size_t stepMatching(std::size_t from) const;
  void play(const Step& step, int bitsPerSecond, ReplayOutcome& outcome);

  std::vector<ReplayAnswer> opening_;
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  Bytes waiting_;
  bool pastEndSaid_ = false;
};

}  // namespace lumtor::sim
