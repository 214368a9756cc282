#pragma once
// The main window fmLumtor as Qt widgets. It shows the program's controls and hands every user
// action to the program through its dispatcher; it decides nothing itself.
#include <QMainWindow>
#include <functional>

#include "qt/bindings.h"

class QMenu;
class QFocusFrame;
class QPushButton;
class QTabWidget;

namespace lumtor {
class Lumtor;
}

namespace lumtor::qt_ui {

class MainWindow : public QMainWindow {
 public:
  static constexpr QSize kOuterSize{677, 533};

  explicit MainWindow(Lumtor& app, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Applies the model changes the widgets would show at the next frame.
  void showPendingChanges() { binder_.flush(); }

  QTabWidget* pages() const { return pages_; }
  MemoWidget* communicationMemo() const { return mmComunicacao_; }

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildToolBar();
  QWidget* buildUpperPanel();
  QWidget* buildPortPage();
  // The configuration, test and communication pages are filled once the window has been drawn,
  // or at once when one of them is turned to first: the first picture does not wait for them.
  void fillLaterPages();
  void fillConfigurationPage(QWidget* page);
  void fillTestPage(QWidget* page);
  void fillCommunicationPage(QWidget* page);
  QWidget* buildLowerArea();
  void buildStatusBar();

  Lumtor& app_;
  ViewBinder binder_;
  QTabWidget* pages_ = nullptr;
  MemoWidget* mmComunicacao_ = nullptr;
  QPushButton* btnCancelar_ = nullptr;
  QMenu* listMenu_ = nullptr;
  QMenu* logMenu_ = nullptr;
  QFocusFrame* focusMark_ = nullptr;
  bool laterPagesFilled_ = false;
};

}  // namespace lumtor::qt_ui
