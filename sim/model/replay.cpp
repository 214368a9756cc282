/*
 * Plays a session record back from the switcher's side. The events are first grouped into steps,
 * one per command sent, each with the answers that followed it. Bytes from the program then pile
 * up until they complete a step at or shortly after the current position; its answers go out and
 * the position moves past it, so no step is played twice.
 */
#include "sim/model/replay.h"

#include "sim/model/prompt.h"
#include "sim/model/sim_options.h"
#include "sim/model/text_input.h"

namespace lumtor::sim {

using record::EventKind;

// Delays count from the command, not from the answer before: a command at 1500 ms with answers at
// 1520 and 1600 gives delays of 20 and 100.
Replay::Replay(const std::vector<record::Event>& events) {
  std::int64_t since = events.empty() ? 0 : events.front().timeMs;
  for (const record::Event& event : events) {
    // Once a command has been seen, another Open no longer restarts the clock.
    if (event.kind == EventKind::Open && steps_.empty()) since = event.timeMs;
    if (event.kind == EventKind::Sent) {
      steps_.push_back({event.line, event.bytes, event.bitsPerSecond, {}});
      since = event.timeMs;
    } else if (event.kind == EventKind::Received) {
      auto& answers = steps_.empty() ? opening_ : steps_.back().answers;
      answers.push_back({event.timeMs - since, event.bytes});
    }
  }
}

// Compares only as many bytes as both sides have, so part of a command matches too: 1B fits a step
// of 1B 05. The nearest match wins.
std::size_t Replay::stepMatching(std::size_t from) const {
  for (std::size_t i = from; i < steps_.size() && i < from + kLookAhead; ++i) {
    const Bytes& sent = steps_[i].sent;
    bool begins = waiting_.size() >= sent.size() ? waiting_.compare(0, sent.size(), sent) == 0
                                                 : sent.compare(0, waiting_.size(), waiting_) == 0;
    if (begins) return i;
  }
  return std::string::npos;
}

void Replay::play(const Step& step, int bitsPerSecond, ReplayOutcome& outcome) {
  if (bitsPerSecond > 0 && step.bitsPerSecond != bitsPerSecond) {
    outcome.notes.push_back("line " + std::to_string(step.line) + ": the program sends at " +
                            std::to_string(bitsPerSecond) + " bit/s where the record has " +
                            std::to_string(step.bitsPerSecond) + " bit/s");
  }
  outcome.answers.insert(outcome.answers.end(), step.answers.begin(), step.answers.end());
  // Compared by address, so the caller must pass the element of steps_ itself, not a copy.
  if (&step == &steps_.back()) outcome.notes.push_back("the program has sent every command of the record");
}

ReplayOutcome Replay::receive(const Bytes& bytes, int bitsPerSecond) {
  ReplayOutcome outcome;
  waiting_ += bytes;
  while (!waiting_.empty()) {
    if (next_ >= steps_.size()) {
      if (!pastEndSaid_) {
        outcome.notes.push_back("the program sent \"" + showBytes(waiting_) +
                                "\" after the end of the record (what follows is not told)");
        pastEndSaid_ = true;
      }
      waiting_.clear();
      break;
    }
    std::size_t found = stepMatching(next_);
    if (found == std::string::npos) {
      const Step& expected = steps_[next_];
      outcome.notes.push_back("line " + std::to_string(expected.line) + ": the program sent \"" +
                              showBytes(waiting_) + "\" where the record has \"" + showBytes(expected.sent) +
                              "\"; left unanswered");
      // next_ stays where it is, so the same step is expected of the next bytes.
      waiting_.clear();
      break;
    }
    const Step& step = steps_[found];
    if (waiting_.size() < step.sent.size()) break;  // the rest of the command is on its way
    if (found > next_) {
      outcome.notes.push_back("line " + std::to_string(step.line) + ": the program skipped " +
                              std::to_string(found - next_) + " command(s) of the record, from line " +
                              std::to_string(steps_[next_].line));
    }
    // With steps A, B, C and "AC" arriving at once, A is played, then C is found at index 2 while
    // next_ is 1: one command skipped, and next_ becomes 3.
    waiting_.erase(0, step.sent.size());
    next_ = found + 1;
    play(step, bitsPerSecond, outcome);
  }
  return outcome;
}

}  // namespace lumtor::sim
