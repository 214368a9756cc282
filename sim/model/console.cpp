/*
 * Turns what a user types, on the command line or at the prompt, into settings of a switcher
 * model, and the model's state back into text. parseOptions fills a SimOptions that applyOptions
 * then writes into a model; runPromptCommand changes a model one line at a time and hands back a
 * message, bytes to send or a wish to quit. Both rest on the same small parsers, which return an
 * empty optional for bad input: the command line makes an exception of it, the prompt a message.
 */
#include "sim/model/console.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace lumtor::sim {

namespace {

// Empty text is refused, as are signs and blanks, so std::stol in number() gets nothing it could
// reject.
bool allDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The limit of nine digits keeps the value at 999999999 or less, which fits a 32-bit long, so
// std::stol cannot overflow. Leading zeros count towards the nine, and max itself is allowed: with
// a max of 10, "007" gives 7 and "11" gives nothing.
std::optional<long> number(std::string_view text, long max) {
  if (!allDigits(text) || text.size() > 9) return std::nullopt;
  long value = std::stol(std::string(text));
  if (value > max) return std::nullopt;
  return value;
}

// Empty parts are kept: "1,,2" gives "1", "" and "2", and empty text gives one empty part. The
// parts are views, valid as long as the characters behind `text` are.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // Line ends are cut at the back only, so a line may be passed with its CR and LF still on.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

// The first word of `text` and the rest after the blanks that follow it.
std::pair<std::string_view, std::string_view> firstWord(std::string_view text) {
  // Trimming first also takes the blanks off the end of the rest: " k 05 AB " gives "k" and "05
  // AB". A key script that must end in a blank can write it as \x20.
  text = trim(text);
  std::size_t end = text.find_first_of(" \t");
  if (end == std::string_view::npos) return {text, {}};
  std::string_view rest = text.substr(end);
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  return {text.substr(0, end), rest};
}

// Other characters give -1, which callers test before they combine two digits.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Returns the exception instead of throwing it, so that the throw stands at the call and the
// compiler sees the path end there.
std::invalid_argument bad(const std::string& message) { return std::invalid_argument(message); }

// The upper bound keeps the number well inside an int before the cast; the table lookup then
// decides whether it is a known speed.
int speedIndexOf(std::string_view text) {
  auto value = number(text, 10000000);
  int index = value ? indexOfSerialSpeed(static_cast<int>(*value)) : -1;
  if (index < 0) throw bad("--baud takes 57600, 115200, 38400 or 230400, not \"" + std::string(text) + "\"");
  return index;
}

// Splits at the first colon, so the keys may hold colons themselves: "05:A:B" types "A:B" on
// terminal 5. Without a colon both halves stay empty and the text is refused.
std::pair<int, Bytes> keyScript(std::string_view text) {
  std::size_t colon = text.find(':');
  auto terminal = colon == std::string_view::npos ? std::nullopt : parseTerminal(text.substr(0, colon));
  auto keys = colon == std::string_view::npos ? std::nullopt : parseKeys(text.substr(colon + 1));
  if (!terminal || !keys) throw bad("--keys takes TERMINAL:KEYS, as in 05:ABC\\r, not \"" + std::string(text) + "\"");
  return {*terminal, *keys};
}

std::string hexText(const Bytes& bytes) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string out;
  for (char c : bytes) {
    // char may be signed: without the cast the byte FF would be -1, and the shift would index
    // before the table.
    auto b = static_cast<unsigned char>(c);
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

// "1B after every answer", "1B00 after every 5 answers".
std::string injectedText(const SwitcherModel& model) {
  std::string every = model.injectEvery > 1 ? std::to_string(model.injectEvery) + " answers" : "answer";
  return hexText(model.injected) + " after every " + every;
}

std::string twoDigits(int terminal) {
  std::string text = std::to_string(terminal);
  return text.size() < 2 ? "0" + text : text;
}

}  // namespace

// At most two characters after trimming, so "5" and "05" are both terminal 5 while "005" is
// refused whatever its value.
std::optional<int> parseTerminal(std::string_view text) {
  text = trim(text);
  if (text.size() > 2) return std::nullopt;
  auto value = number(text, kTerminalCount - 1);
  if (!value) return std::nullopt;
  return static_cast<int>(*value);
}

// Reads "all", "none" or single terminals and inclusive ranges: "1,5-7" gives 1, 5, 6 and 7. The
// order typed is kept and so are duplicates. "none" gives an empty list, which differs from the
// empty optional for bad text; empty text is bad, because split() yields one empty part that is no
// terminal.
std::optional<std::vector<int>> parseTerminalList(std::string_view text) {
  text = trim(text);
  std::vector<int> terminals;
  if (text == "all") {
    for (int t = 0; t < kTerminalCount; ++t) terminals.push_back(t);
    return terminals;
  }
  if (text == "none") return terminals;
  for (std::string_view part : split(text, ',')) {
    std::size_t dash = part.find('-');
    // Without a dash, substr takes the part whole and the last terminal equals the first, a range
    // of one. With two dashes, as in "1-2-3", the remainder "2-3" is no terminal and the list is
    // refused.
    auto first = parseTerminal(part.substr(0, dash));
    auto last = dash == std::string_view::npos ? first : parseTerminal(part.substr(dash + 1));
    if (!first || !last || *last < *first) return std::nullopt;
    for (int t = *first; t <= *last; ++t) terminals.push_back(t);
  }
  return terminals;
}

// Plain text is collected and converted from UTF-8 to Windows-1252 in runs, because a character of
// several bytes must reach the converter whole. Escapes add their byte directly, past the
// conversion: \xE9 is the byte E9. One bad escape refuses the whole text; empty text gives empty
// bytes, not a failure.
std::optional<Bytes> parseKeys(std::string_view text) {
  Bytes out;
  std::string literal;  // UTF-8 waiting to be converted
  auto flush = [&] {
    out += utf8ToCp1252(literal);
    literal.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      literal += text[i];
      continue;
    }
    // What was collected goes out before the escape's byte, which keeps the order typed. No
    // character is cut in two here, since a backslash byte does not occur inside a longer UTF-8
    // sequence.
    flush();
    // A backslash as the last character has nothing to escape.
    if (++i >= text.size()) return std::nullopt;
    switch (text[i]) {
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'b': out += '\x08'; break;
      case 'e': out += '\x1B'; break;
      case '\\': out += '\\'; break;
      case 'x': {
        // i stands on the x, so both digits must lie within the text. For \x41 they are 4 and 1,
        // giving 4 * 16 + 1 = 65, the letter A; i then moves to the second digit and the loop
        // steps past it.
        if (i + 2 >= text.size()) return std::nullopt;
        int high = hexDigit(text[i + 1]);
        int low = hexDigit(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  flush();
  return out;
}

// Reads pairs of digits, with blanks allowed between pairs but not inside one: "1B 00ff" gives
// three bytes, while "1 B" and "1B0" are refused. `high` holds the first digit of a pair, or -1
// between pairs.
std::optional<Bytes> parseHex(std::string_view text) {
  Bytes out;
  int high = -1;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      if (high >= 0) return std::nullopt;  // a digit alone
      continue;
    }
    int digit = hexDigit(c);
    if (digit < 0) return std::nullopt;
    if (high < 0) {
      high = digit;
    } else {
      out += static_cast<char>(high * 16 + digit);
      high = -1;
    }
  }
  // A digit left over or no byte at all is refused, so a caller that gets a value has at least one
  // byte.
  if (high >= 0 || out.empty()) return std::nullopt;
  return out;
}

// Writes bytes in the escapes parseKeys reads, so that control characters stay visible on one
// line.
std::string showBytes(const Bytes& bytes) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string out;
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    switch (c) {
      // Each continue goes on with the loop's next byte and so skips the general handling below
      // the switch.
      case '\r': out += "\\r"; continue;
      case '\n': out += "\\n"; continue;
      case '\t': out += "\\t"; continue;
      case '\x08': out += "\\b"; continue;
      case '\x1B': out += "\\e"; continue;
      case '\\': out += "\\\\"; continue;
      default: break;
    }
    if (b < 0x20 || b == 0x7F) {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      // Windows-1252 has one byte per character, so bytes can be converted one at a time.
      out += cp1252ToUtf8(Bytes(1, c));
    }
  }
  return out;
}

// Expects the arguments without the program's name, which would be refused as an unknown option.
// The first mistake throws std::invalid_argument. An option given twice takes its last value,
// except --keys, whose scripts add up.
SimOptions parseOptions(const std::vector<std::string>& args) {
  SimOptions options;
  bool onlineGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> inlineValue;
    // Only names starting with two dashes are split, at the first equals sign, so the value may
    // contain more: "--banner=a=b" has the value "a=b".
    if (std::size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      inlineValue = name.substr(eq + 1);
      name.resize(eq);
    }
    // Takes the value after the equals sign or else the next argument, whatever that looks like:
    // "--banner --echo" makes "--echo" the banner. It moves i forward, so it may be called only
    // once per option; a second call would swallow another argument.
    auto value = [&]() -> std::string {
      if (inlineValue) return *inlineValue;
      if (i + 1 >= args.size()) throw bad(name + " needs a value");
      return args[++i];
    };
    // Called by options that stand alone, so that "--echo=off" is an error instead of switching
    // the echo on.
    auto flag = [&] {
      if (inlineValue) throw bad(name + " takes no value");
    };
    if (name == "--help" || name == "-h") {
      flag();
      options.help = true;
    } else if (name == "--version") {
      flag();
      options.version = true;
    } else if (name == "--prefix") {
      options.prefix = value();
      if (options.prefix.empty()) throw bad("--prefix needs a folder");
    } else if (name == "--com") {
      std::string text = value();
      std::string_view digits = text;
      // Cuts only the view, so the message below can still quote the whole text. "COM21" leaves
      // "21"; a bare "COM" is left as it is and fails as a number.
      if (digits.size() > 3 && (digits.substr(0, 3) == "COM" || digits.substr(0, 3) == "com")) digits.remove_prefix(3);
      auto n = number(digits, 255);
      if (!n || *n < 1) throw bad("--com takes a number from 1 to 255, not \"" + text + "\"");
      options.com = static_cast<int>(*n);
    } else if (name == "--baud") {
      options.serialSpeedIndex = speedIndexOf(value());
    } else if (name == "--rs485") {
      std::string text = value();
      if (text == "177") {
        // describe() reads the index the same way: 0 is 177, 1 is 345.
        options.rs485Index = 0;
      } else if (text == "345") {
        options.rs485Index = 1;
      } else {
        throw bad("--rs485 takes 177 or 345, not \"" + text + "\"");
      }
    } else if (name == "--esc20") {
      flag();
      options.esc20 = true;
    } else if (name == "--silent") {
      flag();
      options.silent = true;
    } else if (name == "--late") {
      std::string text = value();
      auto ms = number(text, 600000);
      if (!ms) throw bad("--late takes milliseconds, not \"" + text + "\"");
      options.lateMs = static_cast<int>(*ms);
    } else if (name == "--noise") {
      flag();
      options.noise = true;
    } else if (name == "--garble") {
      flag();
      options.garble = true;
    } else if (name == "--echo") {
      flag();
      options.echo = true;
    } else if (name == "--inject") {
      std::string text = value();
      auto bytes = parseHex(text);
      if (!bytes) throw bad("--inject takes bytes in hexadecimal, as 1B or 1B00FF, not \"" + text + "\"");
      options.inject = *bytes;
    } else if (name == "--inject-every") {
      std::string text = value();
      auto n = number(text, 1000000);
      if (!n || *n < 1) throw bad("--inject-every takes a number of answers from 1 up, not \"" + text + "\"");
      options.injectEvery = static_cast<int>(*n);
    } else if (name == "--not-banner") {
      flag();
      options.banner = kNotBannerText;
    } else if (name == "--banner") {
      auto text = parseKeys(value());
      // An empty text passes, because parseKeys returns empty bytes for it and not an empty
      // optional.
      if (!text) throw bad("--banner: a \\ starts an unknown escape");
      options.banner = *text;
    } else if (name == "--online") {
      std::string text = value();
      auto list = parseTerminalList(text);
      if (!list) throw bad("--online takes terminals 00 to 10 as in 1,2,5-7 or all or none, not \"" + text + "\"");
      options.online = *list;
      // Remembered apart from the list, since "none" leaves a list that is empty and yet was asked
      // for.
      onlineGiven = true;
    } else if (name == "--keys") {
      options.keys.push_back(keyScript(value()));
    } else if (name == "--replay") {
      options.replay = value();
      if (options.replay.empty()) throw bad("--replay needs a session record");
    } else if (name == "--trace") {
      flag();
      options.trace = true;
    } else {
      // Quotes args[i] rather than the name to show a value after an equals sign too; i still
      // points at this option, as value() was not called.
      throw bad("unknown option \"" + args[i] + "\" (see --help)");
    }
  }
  // Decided after the loop because --online may follow --keys. A list given by the user is left as
  // it is, even if a script's terminal is not on it; otherwise "--keys 05:OLA" adds terminal 5 to
  // the default ones.
  if (!onlineGiven) {
    // A script of keys needs its terminal on line to be typed at all.
    for (const auto& [terminal, keys] : options.keys) {
      // Looks the terminal up first, so one that is on line by default or has two scripts is not
      // added twice.
      bool listed = false;
      for (int t : options.online) listed = listed || t == terminal;
      if (!listed) options.online.push_back(terminal);
    }
  }
  return options;
}

// Copies the switcher's settings into the model. The prefix, COM number, replay, trace, help and
// version options are not touched here and remain for the caller.
void applyOptions(const SimOptions& options, SwitcherModel& model) {
  model.setSerialSpeedIndex(options.serialSpeedIndex);
  model.setRs485Index(options.rs485Index);
  model.setEscIndex(options.esc20 ? 1 : 0);
  model.silent = options.silent;
  model.replyDelayMs = options.lateMs;
  model.noise = options.noise;
  model.garbleAtWrongSpeed = options.garble;
  model.echo = options.echo;
  model.injected = options.inject;
  model.injectEvery = options.injectEvery;
  model.setBanner(options.banner);
  // Clears the model's terminals first, so that those on line afterwards are the ones listed and
  // not a mix with earlier state.
  model.setAllOnline(false);
  for (int t : options.online) model.setOnline(t, true);
  for (const auto& [terminal, keys] : options.keys) model.scriptKeys(terminal, keys);
}

// The option wins over WINEPREFIX, which wins over HOME; with neither variable the result is
// ./.wine. A variable that is set but empty counts as missing, and the null check comes before the
// text is read. HOME=/root gives /root/.wine.
std::string resolvePrefix(const SimOptions& options) {
  if (!options.prefix.empty()) return options.prefix;
  if (const char* wine = std::getenv("WINEPREFIX"); wine && *wine) return wine;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.wine";
}

std::string versionText() { return "lumtor-sim 3.1.0.0\n"; }

// A raw string: backslashes and line breaks print as they stand, and a closing parenthesis
// followed by a quote would end it. Ranges and defaults are written out by hand, so a change in
// parseOptions or in the defaults has to be repeated here.
std::string helpText() {
  return R"(Usage: lumtor-sim [OPTION]...
Stands in for a Morvane switcher: opens a pseudo-terminal, links it as a COM
name in <prefix>/dosdevices and answers on it like the switcher, with terminals
00 to 10 behind it. It answers only when the program's line runs at the
switcher's own serial speed, read from the terminal's settings each time bytes
arrive, and keeps its three settings: a configuration write changes its speed
at once. Whenever the program changes what a terminal shows, it prints the
terminal's display. It ends on "quit" at its prompt, Ctrl-C or a termination
signal, and then removes the link; the end of its input only ends the prompt.

Where:
  --prefix DIR      the Windows side of the machine (default: $WINEPREFIX, else
                    ~/.wine); DIR/dosdevices is created when missing
  --com N           link as COMN (default: the first free number from 20 up, a
                    dangling link counting as free); COMN in use by anything
                    else is an error

The switcher:
  --baud SPEED      its serial speed: 57600, 115200 (default), 38400 or 230400
  --rs485 KBPS      its RS-485 speed setting: 177 or 345 (default)
  --esc20           report terminal status in the older ESC 2.0 format (ESC and
                    one byte)
  --banner TEXT     what it answers to "V" (default
                    "Comutadora Morvane CM-485 v3.0\r\n")
  --not-banner      answer "V" with a text that identifies no switcher
                    ("Modem OK\r\n")
  --online LIST     terminals on line: 1,2,5-7 or all or none (default 01,02,03)
  --keys T:KEYS     type KEYS on terminal T, one key each time the program polls
                    it, after its status (repeatable; T is put on line unless
                    --online is given)

Misbehaviour:
  --silent          read every command, answer nothing
  --late MS         hold every reply back MS milliseconds
  --noise           replace every reply by as many random bytes
  --garble          answer bytes that come at a wrong speed with garbage, and
                    send garbage when the program listens at another speed
                    (default: nothing)
  --inject HEX      put the bytes HEX (hexadecimal, as 1B or 1B00FF) on the
                    line behind every answer, as noise on a disturbed bus does
  --inject-every N  only behind every Nth answer (default 1); answers are
                    statuses, banners and settings, not keys

The adapter:
  --echo            send every byte the program writes straight back to it,
                    ahead of any answer, as two-wire RS-485 converters do

Replay:
  --replay FILE     answer as the switcher did in the session record FILE (from
                    Lumtor's ~/.local/state/Lumtor): each command the program
                    sends gets the answer it got there, after the delay it took
                    there; where the program's commands depart from the record,
                    it says so. The options of the switcher above do not apply.
                    A record it cannot read is named with its line, and nothing
                    runs.

Other:
  --trace           print each command the switcher reads
  -h, --help        show this text
  --version         show the version

In TEXT and KEYS: \r enter, \b backspace, \e escape, \n, \t, \\ and \xHH any
byte; other text is sent in Windows-1252.

While it runs, type "help" for the prompt's commands: keys on a terminal,
terminals on or off line, ESC 2.0 on or off, echo and noise on the line, and
the terminals' displays.

Example: lumtor-sim --prefix /tmp/demo --com 21 --baud 57600 --keys 05:OLA
)";
}

// Also a raw string, to be kept in step with the commands that runPromptCommand accepts.
std::string promptHelp() {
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

// Builds a line of settings, the banner, the list of terminals on line and then one line per such
// terminal with its display. The result ends in a line break.
std::string describe(const SwitcherModel& model) {
  std::ostringstream out;
  out << "serial " << model.bitsPerSecond() << " bit/s (index " << model.serialSpeedIndex() << "), RS-485 "
      << (model.rs485Index() == 0 ? "177" : "345") << " kbit/s (index " << model.rs485Index() << "), ESC "
      << (model.esc20() ? "2.0" : "3.0") << " (index " << model.escIndex() << ")";
  if (model.silent) out << ", silent";
  if (model.noise) out << ", noise";
  if (model.echo) out << ", echo";
  // Empty bytes mean that nothing is injected, whatever injectEvery says.
  if (!model.injected.empty()) {
    out << ", inject " << injectedText(model);
  }
  if (model.replyDelayMs) out << ", late " << model.replyDelayMs << " ms";
  out << "\nbanner: " << showBytes(model.banner()) << "\non line:";
  // Tells an empty list from a filled one, so that the line reads "on line: none" and not just "on
  // line:".
  bool any = false;
  for (int t = 0; t < kTerminalCount; ++t) {
    if (!model.online(t)) continue;
    any = true;
    out << ' ' << twoDigits(t);
  }
  if (!any) out << " none";
  out << '\n';
  for (int t = 0; t < kTerminalCount; ++t) {
    if (!model.online(t)) continue;
    out << twoDigits(t) << " shows \"" << showBytes(model.display(t).text) << "\"";
    // Zero keys left makes the condition false, so the remark appears only while a script is still
    // waiting.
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
  if (word == "off") {
    // Clearing the bytes is what switches injection off; injectEvery keeps its number.
    model.injected.clear();
    outcome.message = "inject off";
    return outcome;
  }
  if (word == "every") {
    // The rest after the count may contain blanks: "every 5 1B 00" gives the count 5 and the bytes
    // 1B and 00.
    auto [count, bytesText] = firstWord(after);
    auto n = number(count, 1000000);
    auto bytes = parseHex(bytesText);
    // Both values are checked before either is stored, so a mistyped command leaves the model as
    // it was and falls through to the usage message.
    if (n && *n >= 1 && bytes) {
      model.injected = *bytes;
      model.injectEvery = static_cast<int>(*n);
      outcome.message = "inject " + injectedText(model);
      return outcome;
    }
  } else if (auto bytes = parseHex(rest)) {
    // A single injection goes back to the caller as bytes to send and changes nothing in the
    // model.
    outcome.send = *bytes;
    outcome.message = hexText(*bytes) + " put on the line";
    return outcome;
  }
  outcome.message = "inject takes bytes in hexadecimal (inject 1B00FF), every N and the bytes, or off";
  return outcome;
}

}  // namespace

// Carries out one line typed at the prompt. Mistakes come back as a message and not as an
// exception, so a typing error need not end the simulator. Changes to the model take effect before
// the function returns, while bytes to send and the wish to quit are left to the caller.
PromptOutcome runPromptCommand(std::string_view line, SwitcherModel& model) {
  // Plain names, not a structured binding: clang 14, which builds the fuzzers, cannot capture those.
  const std::pair<std::string_view, std::string_view> words = firstWord(line);
  const std::string_view command = words.first, rest = words.second;
  PromptOutcome outcome;
  // Works directly on the model's own flag through the reference. The bare command counts as "on",
  // so "noise" does the same as "noise on"; another word leaves the flag unchanged.
  auto onOff = [&](bool& setting, const char* what) {
    std::string_view word = trim(rest);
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
  // A blank line gives an outcome with no message, no bytes and no wish to quit.
  if (command.empty()) return outcome;
  if (command == "help" || command == "?") {
    outcome.message = promptHelp();
  } else if (command == "quit" || command == "exit") {
    outcome.quit = true;
  } else if (command == "k" || command == "keys" || command == "script") {
    auto [terminalText, keysText] = firstWord(rest);
    auto terminal = parseTerminal(terminalText);
    auto keys = parseKeys(keysText);
    // parseKeys accepts empty text, so missing keys have to be caught here.
    if (!terminal || !keys || keys->empty()) {
      outcome.message = std::string(command) + " takes a terminal 00 to 10 and the keys";
    } else if (!model.online(*terminal)) {
      outcome.message = "terminal " + twoDigits(*terminal) + " is off line";
    } else if (command == "script") {
      model.scriptKeys(*terminal, *keys);
      outcome.message = std::to_string(model.scriptedKeysLeft(*terminal)) + " keys wait on terminal " +
                        twoDigits(*terminal);
    } else {
      // Keys typed now yield bytes for the line at once, unlike a script, which stays in the
      // model.
      outcome.send = model.typeKeys(*terminal, *keys);
    }
  } else if (command == "on" || command == "off") {
    auto list = parseTerminalList(rest);
    // "none" is a valid list elsewhere, but here it would change nothing and is answered with the
    // usage text.
    if (!list || list->empty()) {
      outcome.message = std::string(command) + " takes terminals 00 to 10, as in 1,2,5-7 or all";
    } else {
      // Terminals that are not named keep their state, whereas --online replaces the whole set.
      for (int t : *list) model.setOnline(t, command == "on");
      outcome.message = describe(model);
    }
  } else if (command == "esc20" || command == "esc30") {
    // Index 1 is the 2.0 format and 0 the 3.0 format, as in applyOptions.
    model.setEscIndex(command == "esc20" ? 1 : 0);
    outcome.message = command == "esc20" ? "ESC 2.0" : "ESC 3.0";
  } else if (command == "baud") {
    auto value = number(trim(rest), 10000000);
    // The same check as speedIndexOf, but it ends in a message because an exception would leave
    // the prompt.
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
    // Replaces the whole outcome, which is still untouched at this point.
    outcome = injectCommand(rest, model);
  } else if (command == "late") {
    auto ms = number(trim(rest), 600000);
    if (!ms) {
      outcome.message = "late takes milliseconds";
    } else {
      model.replyDelayMs = static_cast<int>(*ms);
      outcome.message = "late " + std::to_string(model.replyDelayMs) + " ms";
    }
  } else if (command == "banner") {
    // The blanks at the end of the line are already gone here. "banner" alone passes an empty text
    // on to the model.
    auto text = parseKeys(rest);
    if (!text) {
      outcome.message = "banner: a \\ starts an unknown escape";
    } else {
      model.setBanner(*text);
      outcome.message = "banner: " + showBytes(*text);
    }
  } else if (command == "show") {
    if (trim(rest).empty()) {
      outcome.message = describe(model);
    } else if (auto terminal = parseTerminal(rest)) {
      // The display of a terminal off line can be asked for too; the wording then turns to the
      // past.
      outcome.message = twoDigits(*terminal) + (model.online(*terminal) ? " shows \"" : " is off line, showed \"") +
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
