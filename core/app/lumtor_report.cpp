// The presenter's side of the installation report: the facts of the session as the program
// knows them now, and saving the report where the technician chooses.
#include "core/app/lumtor.h"

namespace lumtor {
namespace {

std::vector<std::string> utf8Lines(const std::vector<Bytes>& lines) {
  std::vector<std::string> converted;
  converted.reserve(lines.size());
  for (const Bytes& line : lines) converted.push_back(cp1252ToUtf8(line));
  return converted;
}

}  // namespace

SessionFacts Lumtor::sessionFacts() {
  SessionFacts facts;
  if (platform_.sessionFiles) facts.madeAt = dateTimeText(platform_.sessionFiles->now());
  facts.computer = platform_.locations.computerName;
  facts.user = platform_.locations.userName;
  facts.port = cp1252ToUtf8(session_.port.Port);
  // The adapter as the port list sees it now; a list that cannot be read leaves it unknown.
  try {
    if (const auto entry = listedEntryOf(platform_.ports, session_.port.Port)) {
      facts.device = entry->deviceName;
      facts.usbIdentity = usbIdentityOf(*entry);
    }
  } catch (...) {
    failedQuietly("the port list could not be read for the report: " + errorReportText(std::current_exception()));
  }
  facts.switcher = identificationText(session_.bringUp.banner());
  const SwitcherSettings& settings = session_.bringUp.settings();
  if (settings[SwitcherSetting::SerialSpeed].known()) facts.settings = cp1252ToUtf8(settings.summary());
  return facts;
}

void Lumtor::saveReport() {
  if (!platform_.reportPrinter) return;
  FileDialogOptions options;
  options.fileName = reportFileName(cp1252ToUtf8(session_.port.Port));
  options.defaultExtension = "pdf";
  options.filter = "*.pdf";
  std::optional<std::string> path = platform_.dialogs.saveFile(options);
  if (!path) return;
  const InstallationReport report =
      makeReport(sessionFacts(), session_.statistics, readClock(platform_.loop),
                 cp1252ToUtf8(diagnostics_.form.mmObservacoes.text()), utf8Lines(form_.mmLog.lines()));
  try {
    platform_.reportPrinter->print(report, *path);
  } catch (const std::exception& error) {
    platform_.dialogs.messageBox(utf8ToCp1252(error.what()), "Erro", MessageIcon::Error);
  }
}

}  // namespace lumtor
