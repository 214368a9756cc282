/*
 * Carries out one line typed at the prompt and says what came of it. The first word picks a
 * branch, which parses the rest itself. The result either goes into the switcher model at once or,
 * for bytes meant for the line, returns to the caller in the outcome, and the caller has to put
 * them there. Input that cannot be read leaves the model as it was and comes back as a message.
 * Several commands reply with the same description of the model that the status command gives.
 */
#include "sim/model/prompt.h"

#include <sstream>

#include "core/device/switcher_settings.h"
#include "core/text/hex.h"
#include "sim/model/text_input.h"

namespace lumtor::sim {
namespace {

// "1B after every answer", "1B00 after every 5 answers".
std::string injectedText(const SwitcherModel& model) {
  // A count of 1 is left out of the text: 1 gives "answer", 5 gives "5 answers".
  std::string every = model.injectEvery > 1 ? std::to_string(model.injectEvery) + " answers" : "answer";
  return hexText(model.injected) + " after every " + every;
}

}  // namespace

std::string promptHelp() {
  // In a raw string \r and \b stay two characters each, just as the user has to type them.
  return R"(Commands:
  k T KEYS       type KEYS on terminal T now (\r enter, \b backspace, \e escape, \xHH)
  script T KEYS  type KEYS on terminal T, one key per poll of it
  on LIST        put terminals on line (1,2,5-7 or all)
  off LIST       take terminals off line
  esc20 | esc30  answer status polls in the ESC 2.0 or the 3.0 format
  baud SPEED     move the switcher to 57600, 115200, 38400 or 230400 bit/s
  silent on|off  answer nothing / answer again
  noise on|off   replace replies by noise / stop
  late MS        hold every reply back MS milliseconds (0 for none)
  echo on|off    send every byte the program writes back to it / stop
  inject HEX     put bytes on the line now, in hexadecimal (inject 1B00FF)
  inject every N HEX
                 put HEX behind every Nth answer from now on; inject off stops it
  banner TEXT    answer "V" with TEXT
  show [T]       what terminal T shows (all on-line terminals without T)
  status         settings, terminals and displays
  quit           end the simulator
)";
}

std::string describe(const SwitcherModel& model) {
  std::ostringstream out;
  out << "serial " << model.bitsPerSecond() << " bit/s (index " << model.serialSpeedIndex() << "), RS-485 "
      << settingValueName(SwitcherSetting::Rs485Speed, model.rs485Index()) << " kbit/s (index " << model.rs485Index() << "), ESC "
      << settingValueName(SwitcherSetting::EscVersion, model.escIndex()) << " (index " << model.escIndex() << ")";
  if (model.silent) out << ", silent";
  if (model.noise) out << ", noise";
  if (model.echo) out << ", echo";
  // The count set by "inject every" can outlive its bytes, so the bytes alone decide whether an
  // injection is shown.
  if (!model.injected.empty()) {
    out << ", inject " << injectedText(model);
  }
  if (model.replyDelayMs) out << ", late " << model.replyDelayMs << " ms";
  out << "\nbanner: " << showBytes(model.banner()) << "\non line:";
  bool any = false;
  for (int t = 0; t < kTerminalCount; ++t) {
    if (!model.online(t)) continue;
    any = true;
    out << ' ' << zeroPadded(t, 2);
  }
  if (!any) out << " none";
  out << '\n';
  for (int t = 0; t < kTerminalCount; ++t) {
    if (!model.online(t)) continue;
    out << zeroPadded(t, 2) << " shows \"" << showBytes(model.display(t).text) << "\"";
    // A count of 0 makes the condition false, so terminals with nothing queued get no remark.
    if (std::size_t left = model.scriptedKeysLeft(t)) out << ", " << left << " scripted keys left";
    out << '\n';
  }
  return out.str();
}

namespace {

// "inject HEX" now, "inject every N HEX" behind answers from now on, "inject off".
PromptOutcome injectCommand(std::string_view rest, SwitcherModel& model) {
  PromptOutcome outcome;
  auto [word, after] = firstWord(rest);
  // Only the bytes are dropped; injectEvery keeps its number until the next "inject every" writes
  // both.
  if (word == "off") {
    model.injected.clear();
    outcome.message = "inject off";
    return outcome;
  }
  if (word == "every") {
    auto [count, bytesText] = firstWord(after);
    auto n = decimalNumber(count, 1000000);
    auto bytes = parseHex(bytesText);
    // Both parts have to parse before either field is written, so a wrong count or wrong bytes
    // leave the current injection in force. "inject every 5 1B00" stores the bytes 1B 00 and the
    // number 5; "inject every 0 1B" drops through to the message at the end.
    if (n && *n >= 1 && bytes) {
      model.injected = *bytes;
      model.injectEvery = static_cast<int>(*n);
      outcome.message = "inject " + injectedText(model);
      return outcome;
    }
  } else if (auto bytes = parseHex(rest)) {
    outcome.send = *bytes;
    outcome.message = hexText(*bytes) + " put on the line";
    return outcome;
  }
  outcome.message = "inject takes bytes in hexadecimal (inject 1B00FF), every N and the bytes, or off";
  return outcome;
}

}  // namespace

PromptOutcome runPromptCommand(std::string_view line, SwitcherModel& model) {
  // Plain names, not a structured binding: clang 14, which builds the fuzzers, cannot capture those.
  const std::pair<std::string_view, std::string_view> words = firstWord(line);
  const std::string_view command = words.first, rest = words.second;
  PromptOutcome outcome;
  // A bare command counts as on, so "noise" does the same as "noise on". Any other word leaves the
  // setting alone and only fills in the message of the outcome declared above.
  auto onOff = [&](bool& setting, const char* what) {
    std::string_view word = trimmed(rest);
    if (word == "on" || word.empty()) {
      setting = true;
    } else if (word == "off") {
      setting = false;
    } else {
      outcome.message = std::string(what) + " takes on or off";
      return;
    }
    outcome.message = std::string(what) + (setting ? " on" : " off");
  };
  if (command.empty()) return outcome;
  if (command == "help" || command == "?") {
    outcome.message = promptHelp();
  } else if (command == "quit" || command == "exit") {
    outcome.quit = true;
  } else if (command == "k" || command == "keys" || command == "script") {
    auto [terminalText, keysText] = firstWord(rest);
    auto terminal = parseTerminal(terminalText);
    auto keys = parseKeys(keysText);
    // Keys that parse to nothing are refused as well, so "k 5" alone gets the usage message.
    if (!terminal || !keys || keys->empty()) {
      outcome.message = std::string(command) + " takes a terminal 00 to 10 and the keys";
    } else if (!model.online(*terminal)) {
      outcome.message = "terminal " + zeroPadded(*terminal, 2) + " is off line";
    } else if (command == "script") {
      model.scriptKeys(*terminal, *keys);
      outcome.message = std::to_string(model.scriptedKeysLeft(*terminal)) + " keys wait on terminal " +
                        zeroPadded(*terminal, 2);
    } else {
      // The bytes leave through send and message stays empty; a script, in contrast, stays with
      // the model and sends nothing from here.
      outcome.send = model.typeKeys(*terminal, *keys);
    }
  } else if (command == "on" || command == "off") {
    auto list = parseTerminalList(rest);
    // An empty list names no terminal to switch, so it is refused here, while --online accepts
    // one.
    if (!list || list->empty()) {
      outcome.message = std::string(command) + " takes terminals 00 to 10, as in 1,2,5-7 or all";
    } else {
      // The list was parsed whole beforehand, so one wrong entry means that no terminal is
      // switched.
      for (int t : *list) model.setOnline(t, command == "on");
      outcome.message = describe(model);
    }
  } else if (command == "esc20" || command == "esc30") {
    model.setEscIndex(command == "esc20" ? 1 : 0);
    outcome.message = command == "esc20" ? "ESC 2.0" : "ESC 3.0";
  } else if (command == "baud") {
    auto value = decimalNumber(trimmed(rest), 10000000);
    // The limit keeps the number within int for the cast. Text that is no number becomes -1 and
    // meets the same refusal as a speed without an index.
    int index = value ? indexOfSerialSpeed(static_cast<int>(*value)) : -1;
    if (index < 0) {
      outcome.message = "baud takes 57600, 115200, 38400 or 230400";
    } else {
      model.setSerialSpeedIndex(index);
      outcome.message = "serial " + std::to_string(model.bitsPerSecond()) + " bit/s";
    }
  } else if (command == "silent") {
    onOff(model.silent, "silent");
  } else if (command == "noise") {
    onOff(model.noise, "noise");
  } else if (command == "echo") {
    onOff(model.echo, "echo");
  } else if (command == "inject") {
    outcome = injectCommand(rest, model);
  } else if (command == "late") {
    auto ms = decimalNumber(trimmed(rest), 600000);
    if (!ms) {
      outcome.message = "late takes milliseconds";
    } else {
      model.replyDelayMs = static_cast<int>(*ms);
      outcome.message = "late " + std::to_string(model.replyDelayMs) + " ms";
    }
  } else if (command == "banner") {
    // The rest is handed over untrimmed, unlike for baud or late, because blanks can belong to a
    // banner.
    auto text = parseKeys(rest);
    if (!text) {
      outcome.message = "banner: a \\ starts an unknown escape";
    } else {
      model.setBanner(*text);
      outcome.message = "banner: " + showBytes(*text);
    }
  } else if (command == "show") {
    if (trimmed(rest).empty()) {
      outcome.message = describe(model);
    } else if (auto terminal = parseTerminal(rest)) {
      // The display is read even for a terminal that is off line; only the wording changes, to
      // "showed".
      outcome.message = zeroPadded(*terminal, 2) + (model.online(*terminal) ? " shows \"" : " is off line, showed \"") +
                        showBytes(model.display(*terminal).text) + "\"";
    } else {
      outcome.message = "show takes a terminal 00 to 10";
    }
  } else if (command == "status") {
    outcome.message = describe(model);
  } else {
    outcome.message = "unknown command \"" + std::string(command) + "\" (type help)";
  }
  return outcome;
}

}  // namespace lumtor::sim
