/*
 * Shows the program's messages and asks for file names through modal Qt dialogs. Message boxes and
 * error reports first check the flag that stopShowingBoxes() clears, and once it is cleared they
 * write their text to standard error. The file choosers check it too and then return no name. Both
 * choosers share one helper, which turns file-system bytes into Qt strings and the chosen name
 * back into bytes.
 */
#include "qt/qt_dialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringDecoder>
#include <cstdio>

#include "qt/bindings.h"

namespace lumtor::qt_ui {

namespace {

std::optional<std::string> runFileDialog(QWidget* parent, const FileDialogOptions& options, bool save) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Any name may be typed: the open dialog does not insist it exists, the save dialog does not
  // ask before replacing.
  dialog.setFileMode(QFileDialog::AnyFile);
  if (save) dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (!options.defaultExtension.empty()) dialog.setDefaultSuffix(QString::fromStdString(options.defaultExtension));
  if (!options.filter.empty()) dialog.setNameFilter(QString::fromStdString(options.filter));
  if (!options.initialDir.empty()) dialog.setDirectory(QFile::decodeName(options.initialDir.c_str()));
  // After the directory, so that a bare file name is taken inside the initial folder.
  if (!options.fileName.empty()) dialog.selectFile(QFile::decodeName(options.fileName.c_str()));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  return QFile::encodeName(chosen.first()).toStdString();
}

}  // namespace

// Stateless decoding counts a sequence cut off at the end as an error instead of waiting for more
// bytes. A lone byte E9, for example, is not valid UTF-8 and so comes out as the Windows-1252 "é".
QString errorText(const std::string& text) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The declared type matters: the decoder's call returns a lazy result, and converting it to
  // QString here does the decoding that hasError() then reports on.
  QString decoded = decoder(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
  if (!decoder.hasError()) return decoded;
  return fromCp1252(text);
}

QString QtDialogs::errorCaption() {
  QString name = QApplication::applicationDisplayName();
  return name.isEmpty() ? QStringLiteral("Lumtor") : name;
}

void QtDialogs::messageBox(const Bytes& text, const Bytes& caption, MessageIcon icon) {
  if (!boxesShown_) {
    std::fprintf(stderr, "lumtor: %s: %s\n", qPrintable(fromCp1252(caption)), qPrintable(fromCp1252(text)));
    return;
  }
  QMessageBox box(icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::Critical, fromCp1252(caption),
                  fromCp1252(text), QMessageBox::Ok, parent_);
  // exec() runs a nested event loop, so timers and watched descriptors go on firing until the box
  // is answered.
  box.exec();
}

void QtDialogs::prepareBoxes() {
  QMessageBox box(QMessageBox::Warning, QString(), QString(), QMessageBox::Ok, parent_);
}

void QtDialogs::quietFailure(const std::string& text) {
  std::fprintf(stderr, "lumtor: %s\n", qPrintable(errorText(text)));
}

void QtDialogs::errorReport(const std::string& text) {
  if (!boxesShown_) {
    std::fprintf(stderr, "lumtor: %s\n", qPrintable(errorText(text)));
    return;
  }
  QMessageBox box(QMessageBox::Critical, errorCaption(), errorText(text), QMessageBox::Ok, parent_);
  box.exec();
}

std::optional<std::string> QtDialogs::saveFile(const FileDialogOptions& options) {
  if (!boxesShown_) return std::nullopt;
  return runFileDialog(parent_, options, true);
}

std::optional<std::string> QtDialogs::openFile(const FileDialogOptions& options) {
  if (!boxesShown_) return std::nullopt;
  return runFileDialog(parent_, options, false);
}

}  // namespace lumtor::qt_ui
