#include "qt/qt_launcher.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace lumtor::qt_ui {

namespace {
QString local(const std::string& bytes) { return QFile::decodeName(bytes.c_str()); }
}  // namespace

bool QtLauncher::startDetached(const std::string& program, const std::vector<std::string>& arguments,
                               const std::string& workingDir) {
  QProcess process;
  process.setProgram(local(program));
  QStringList list;
  for (const std::string& argument : arguments) list << local(argument);
  process.setArguments(list);
  if (!workingDir.empty()) process.setWorkingDirectory(local(workingDir));
  return process.startDetached();
}

bool QtLauncher::openWithDesktop(const std::string& target, const std::string& workingDir) {
  QString item = local(target);
  // A relative file name is meant inside the working folder; addresses pass unchanged.
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
  if (!workingDir.empty() && !scheme.match(item).hasMatch() && QDir::isRelativePath(item)) {
    item = QDir(local(workingDir)).filePath(item);
  }
  QProcess process;
  process.setProgram(opener_);
  process.setArguments({item});
  if (!workingDir.empty()) process.setWorkingDirectory(local(workingDir));
  return process.startDetached();
}

}  // namespace lumtor::qt_ui
