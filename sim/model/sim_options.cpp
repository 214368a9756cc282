/*
 * Turns the command line into checked options and puts them on a switcher model. CLI11 only sorts
 * the words: flags go straight into the options, while values are kept as raw text and converted
 * afterwards, so that each refusal can be worded for the user. Whatever is refused, by the parser
 * or by a conversion, leaves as std::invalid_argument. Applying the options is a separate step
 * that needs a model and does not check the values again.
 */
#include "sim/model/sim_options.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "core/device/switcher_settings.h"
#include "sim/model/text_input.h"

namespace lumtor::sim {
namespace {

// Only builds the exception; the throw stays with the caller, where the compiler can see that the
// path ends.
std::invalid_argument bad(const std::string& message) { return std::invalid_argument(message); }

// The checks and words of each option's value, once the command line has been read.
struct OptionTexts {
  // Optional, because an absent option differs from an empty one: an empty --prefix is refused,
  // while no --prefix keeps the default.
  std::optional<std::string> prefix, com, baud, rs485, late, inject, injectEvery, banner, online, replay;
  std::vector<std::string> keys;
};

int comNumberOf(const std::string& text) {
  std::string_view digits = text;
  // The prefix is dropped only when something follows it, and only in one case throughout:
  // "COM21", "com21" and "21" all give 21, "Com21" is refused, and so is "COM" alone. Zero is
  // refused below because in SimOptions it means that no number was asked for.
  if (digits.size() > 3 && (digits.substr(0, 3) == "COM" || digits.substr(0, 3) == "com")) digits.remove_prefix(3);
  const auto n = decimalNumber(digits, 255);
  if (!n || *n < 1) throw bad("--com takes a number from 1 to 255, not \"" + text + "\"");
  return static_cast<int>(*n);
}

int speedIndexOf(const std::string& text) {
  const auto value = decimalNumber(text, 10000000);
  // -1 stands both for text that is no number and for a speed without an index, so one message
  // serves both.
  const int index = value ? indexOfSerialSpeed(static_cast<int>(*value)) : -1;
  if (index < 0) throw bad("--baud takes 57600, 115200, 38400 or 230400, not \"" + text + "\"");
  return index;
}

std::pair<int, Bytes> keyScript(std::string_view text) {
  // The first colon splits the text, so the keys may hold colons themselves: "05:A:B" gives
  // terminal 5 and the keys A:B.
  const std::size_t colon = text.find(':');
  auto terminal = colon == std::string_view::npos ? std::nullopt : parseTerminal(text.substr(0, colon));
  auto keys = colon == std::string_view::npos ? std::nullopt : parseKeys(text.substr(colon + 1));
  if (!terminal || !keys) throw bad("--keys takes TERMINAL:KEYS, as in 05:ABC\\r, not \"" + std::string(text) + "\"");
  return {*terminal, *keys};
}

// The command line's own words for what the parser refused: "--late needs a value", "--echo
// takes no value".
std::string parseErrorText(const std::string& refusal) {
  // This has to match the end of CLI11's own message, which names the flag without its dashes.
  // Should the library word it differently, neither test applies and its text reaches the user
  // unchanged.
  const std::string flagWithValue = " was given a disallowed flag override";
  if (refusal.size() > flagWithValue.size() && refusal.ends_with(flagWithValue)) {
    return "--" + refusal.substr(0, refusal.size() - flagWithValue.size()) + " takes no value";
  }
  // The option's name stands before the first ": ", so "--late: 1 required TEXT missing" is cut
  // down to "--late" and the new ending.
  if (const std::size_t colon = refusal.find(": "); colon != std::string::npos && refusal.ends_with(" missing")) {
    return refusal.substr(0, colon) + " needs a value";
  }
  return refusal;
}

// Writes only the options that were given, so the others keep the defaults of SimOptions. The
// first bad value throws and leaves the options half filled, which is harmless because
// parseOptions then returns nothing.
void takeValues(const OptionTexts& texts, SimOptions& options) {
  if (texts.prefix) {
    options.prefix = *texts.prefix;
    if (options.prefix.empty()) throw bad("--prefix needs a folder");
  }
  if (texts.com) options.com = comNumberOf(*texts.com);
  if (texts.baud) options.serialSpeedIndex = speedIndexOf(*texts.baud);
  if (texts.rs485) {
    const auto code = settingCodeOf(SwitcherSetting::Rs485Speed, *texts.rs485);
    if (!code) throw bad("--rs485 takes 177 or 345, not \"" + *texts.rs485 + "\"");
    options.rs485Index = *code;
  }
  if (texts.late) {
    const auto ms = decimalNumber(*texts.late, 600000);
    if (!ms) throw bad("--late takes milliseconds, not \"" + *texts.late + "\"");
    options.lateMs = static_cast<int>(*ms);
  }
  if (texts.inject) {
    const auto bytes = parseHex(*texts.inject);
    if (!bytes) throw bad("--inject takes bytes in hexadecimal, as 1B or 1B00FF, not \"" + *texts.inject + "\"");
    options.inject = *bytes;
  }
  if (texts.injectEvery) {
    const auto n = decimalNumber(*texts.injectEvery, 1000000);
    if (!n || *n < 1) throw bad("--inject-every takes a number of answers from 1 up, not \"" + *texts.injectEvery + "\"");
    options.injectEvery = static_cast<int>(*n);
  }
  if (texts.banner) {
    const auto text = parseKeys(*texts.banner);
    if (!text) throw bad("--banner: a \\ starts an unknown escape");
    options.banner = *text;
  }
  if (texts.online) {
    const auto list = parseTerminalList(*texts.online);
    // Only an unreadable list is refused; an empty one is valid and leaves every terminal off
    // line.
    if (!list) throw bad("--online takes terminals 00 to 10 as in 1,2,5-7 or all or none, not \"" + *texts.online + "\"");
    options.online = *list;
  }
  for (const std::string& script : texts.keys) options.keys.push_back(keyScript(script));
  if (texts.replay) {
    options.replay = *texts.replay;
    if (options.replay.empty()) throw bad("--replay needs a session record");
  }
  // Needs the scripts converted above. With the default 1,2,3, the option --keys 05:OLA makes the
  // list 1,2,3,5, and a second script for 05 finds it listed and adds nothing. A list given with
  // --online is taken as it stands, even if a script's terminal is not on it.
  if (!texts.online) {
    // A script of keys needs its terminal on line to be typed at all.
    for (const auto& [terminal, keys] : options.keys) {
      bool listed = false;
      for (int t : options.online) listed = listed || t == terminal;
      if (!listed) options.online.push_back(terminal);
    }
  }
}

}  // namespace

SimOptions parseOptions(const std::vector<std::string>& args) {
  SimOptions options;
  OptionTexts texts;
  CLI::App app("lumtor-sim");
  // The help is the program's own text; a word that is no option is told as such below.
  app.set_help_flag();
  // Without this CLI11 would throw its own text at the first unknown word; now such words collect
  // in remaining() and are refused after the parse.
  app.allow_extras();
  // Options copy these defaults when they are added, so this has to come before the first add_flag
  // or add_option. With it "--late 5 --late 10" gives 10 instead of an error.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  // Refusing the override turns "--echo=off" into a parse error, which parseErrorText rewords as
  // "--echo takes no value".
  const auto flag = [&](const char* names, bool& set) { app.add_flag(names, set)->disable_flag_override(); };
  flag("-h,--help", options.help);
  flag("--version", options.version);
  flag("--esc20", options.esc20);
  flag("--silent", options.silent);
  flag("--noise", options.noise);
  flag("--garble", options.garble);
  flag("--echo", options.echo);
  flag("--trace", options.trace);
  bool notBanner = false;
  flag("--not-banner", notBanner);
  const std::pair<const char*, std::optional<std::string>*> valued[] = {
      {"--prefix", &texts.prefix}, {"--com", &texts.com},         {"--baud", &texts.baud},
      {"--rs485", &texts.rs485},   {"--late", &texts.late},       {"--inject", &texts.inject},
      {"--inject-every", &texts.injectEvery}, {"--banner", &texts.banner}, {"--online", &texts.online},
      {"--replay", &texts.replay}};
  for (const auto& [name, text] : valued) app.add_option(name, *text);
  // An option bound to a vector would otherwise swallow the words after its value; here each
  // --keys takes exactly one. TakeAll replaces the TakeLast set above, so that every script is
  // kept, in the order given.
  app.add_option("--keys", texts.keys)->allow_extra_args(false)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);

  // CLI11 takes a vector of arguments from its back, so it must be reversed. The copy also leaves
  // args in the user's order for lastOf below.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& error) {
    throw bad(parseErrorText(error.what()));
  }
  if (!app.remaining().empty()) throw bad("unknown option \"" + app.remaining().front() + "\" (see --help)");
  takeValues(texts, options);
  // The last of --banner and --not-banner given wins, as with any option given twice.
  const auto lastOf = [&args](const std::string& name) {
    std::ptrdiff_t at = -1;
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (args[i] == name || args[i].rfind(name + "=", 0) == 0) at = static_cast<std::ptrdiff_t>(i);
    }
    return at;
  };
  // takeValues has already stored the banner, so this can only replace it. "--not-banner --banner
  // X" gives positions 0 and 1 and X stays; the flag alone gives 0 against -1 and wins. A --banner
  // with a bad escape is refused even when the flag comes later.
  if (notBanner && lastOf("--not-banner") > lastOf("--banner")) options.banner = kNotBannerText;
  return options;
}

// Leaves aside the prefix, COM number, trace and replay, which are no settings of the model and
// remain for the caller to act on.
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
  // Everything goes off line first, so that the list replaces whatever the model had on line
  // instead of adding to it.
  model.setAllOnline(false);
  for (int t : options.online) model.setOnline(t, true);
  for (const auto& [terminal, keys] : options.keys) model.scriptKeys(terminal, keys);
}

// An empty variable counts as unset. With neither WINEPREFIX nor HOME the result is "./.wine",
// relative to the working directory. The folder is neither checked nor created here.
std::string resolvePrefix(const SimOptions& options) {
  if (!options.prefix.empty()) return options.prefix;
  if (const char* wine = std::getenv("WINEPREFIX"); wine && *wine) return wine;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.wine";
}

// Ends in a line break, as the help text does, so it can be printed as it is.
std::string versionText() { return "lumtor-sim 3.1.0.0\n"; }

// In this raw string the escapes appear as the user types them, and a closing parenthesis directly
// followed by a double quote would end the text early. The defaults are written out by hand: 20
// repeats kFirstSimulatedCom and 01,02,03 repeats kDefaultOnline, so a change there has to be made
// here too.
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

}  // namespace lumtor::sim
