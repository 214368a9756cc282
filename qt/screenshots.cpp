#include "qt/screenshots.h"

#include <QApplication>
#include <QDir>
#include <QSignalBlocker>
#include <QTabWidget>

#include "core/events/dispatcher.h"
#include "core/ui/settings_form.h"
#include "qt/main_window.h"
#include "qt/picture_window.h"
#include "qt/qt_dialogs.h"
#include "qt/settings_dialog_widget.h"

namespace lumtor::qt_ui {

namespace {

int save(QWidget* widget, const QString& path) {
  widget->show();
  widget->raise();
  QApplication::processEvents();
  return widget->grab().save(path, "PNG") ? 0 : 1;
}

}  // namespace

int saveScreenshots(MainWindow& window, const QString& folder) {
  QDir().mkpath(folder);
  QDir dir(folder);
  int failures = 0;
  window.showPendingChanges();

  QTabWidget* pages = window.pages();
  const int active = pages->currentIndex();
  const char* names[] = {"porta", "configuracao", "modo-teste", "comunicacao"};
  for (int page = 0; page < pages->count() && page < 4; ++page) {
    {
      QSignalBlocker block(pages);
      pages->setCurrentIndex(page);
    }
    failures += save(&window, dir.filePath(QStringLiteral("main-%1-%2.png").arg(page).arg(QLatin1String(names[page]))));
  }
  {
    QSignalBlocker block(pages);
    pages->setCurrentIndex(active);
  }

  // The settings dialog over a form of its own: nothing it shows is stored.
  QtDialogs dialogs;
  Dispatcher dispatcher(dialogs);
  {
    SettingsForm form;
    SettingsDialogWidget dialog(form, dispatcher, &window);
    failures += save(&dialog, dir.filePath(QStringLiteral("settings.png")));
    form.cbBaudRate.onClick = nullptr;
    form.cbBaudRate.setChecked(true);
    form.cmbBaud.setVisible(true);
    form.cmbBaud.setItemIndex(0);
    failures += save(&dialog, dir.filePath(QStringLiteral("settings-speed.png")));
  }

  for (QSize size : {PictureWindow::kOuterSize - QSize(8, 31), QSize(900, 420)}) {
    PictureWindow picture(&window);
    picture.resize(size);
    failures += save(&picture, dir.filePath(QStringLiteral("picture-%1x%2.png").arg(size.width()).arg(size.height())));
  }
  return failures;
}

}  // namespace lumtor::qt_ui
