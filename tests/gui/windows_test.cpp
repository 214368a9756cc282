// The settings dialog and the picture window.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "core/serial/switcher_speeds.h"
#include "core/ui/settings_form.h"
#include "qt/picture_window.h"
#include "qt/qt_windows.h"
#include "qt/settings_dialog_widget.h"
#include "testing/recording_platform.h"
#include "tests/gui/gui_app.h"

namespace lumtor::qt_ui {
namespace {

// Checks the settings dialog, the picture window and the object that shows both modally, using
// real widgets looked up by object name. Settings tests attach handlers to a SettingsForm, wrap it
// in a widget and drive that with simulated clicks, comparing widget and model. A handler's
// exception passes through the Dispatcher into RecordingDialogs, where it can be read back.
// Picture tests walk the stored JPEG's segments and compare the painted window with scaled copies.
// The modal test queues each close before the showing call, which blocks until the window is gone.
class SettingsDialogTest : public ::testing::Test {
 protected:
  // On the box itself: a check box stretched across the dialog only takes clicks on its box and text.
  static void clickBox(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); }
  // The dispatcher is built from dialogs, so dialogs has to stay declared above it.
  SettingsDialogTest() : dispatcher(dialogs) { doubles::guiApp(); }
  template <typename W>
  W* find(QWidget& dialog, const char* name) {
    W* widget = dialog.findChild<W*>(QString::fromLatin1(name));
    // Records a failure but still returns the null pointer, so a caller that goes on to use the
    // result needs its own check to avoid a crash.
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  lumtor::doubles::RecordingDialogs dialogs;
  Dispatcher dispatcher;
  SettingsForm form{speedItemsInTableOrder()};
};

TEST_F(SettingsDialogTest, ShowsTheFourBoxesTheClearButtonAndAHiddenSpeedList) {
  SettingsDialogWidget dialog(form, dispatcher);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Configuração"));
  // The widget itself therefore has to measure 464 x 225.
  EXPECT_EQ(dialog.size() + QSize(8, 31), QSize(472, 256));
  struct Box {
    const char* name;
    const char* caption;
  };
  const Box boxes[] = {{"cbAutoGrava", "Envia gravação padrão"},
                       {"cbLimpaLista", "Limpa lista de COM em uso"},
                       {"cbIniciarModoTeste", "Inciar Modo Teste automático"},
                       {"cbBaudRate", "Velocidade COM"}};
  // Starts below zero so that a first box at y = 0 still passes the strict comparison.
  int lastY = -1;
  for (const Box& box : boxes) {
    auto* widget = find<QCheckBox>(dialog, box.name);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->text(), QString::fromUtf8(box.caption));
    EXPECT_FALSE(widget->isChecked());
    EXPECT_GT(widget->y(), lastY) << box.name;  // top to bottom in this order
    lastY = widget->y();
  }
  auto* speeds = find<QComboBox>(dialog, "cmbBaud");
  EXPECT_FALSE(speeds->isVisible());
  QStringList items;
  for (int i = 0; i < speeds->count(); ++i) items << speeds->itemText(i);
  // Table order, not numeric order: index 2 is 38400 and index 3 is 230400, which the click test
  // relies on.
  EXPECT_EQ(items, (QStringList{"115200", "57600", "38400", "230400"}));
  auto* clear = find<QToolButton>(dialog, "sbLimpaLista");
  EXPECT_EQ(clear->toolTip(), QStringLiteral("Limpa lista de porta COM em uso."));
  EXPECT_FALSE(clear->icon().isNull());
  // No OK or Cancel: the only buttons are the tool button and the boxes.
  EXPECT_TRUE(dialog.findChildren<QPushButton*>().isEmpty());
}

TEST_F(SettingsDialogTest, UserClicksReachTheHandlersAndModelChangesShow) {
  int speedClicks = 0, picks = 0, clears = 0;
  form.cbBaudRate.onClick = [&] {
    ++speedClicks;
    form.cmbBaud.setItemIndex(2);
    // Reads the model from inside the handler, so the new tick must have reached the form before
    // onClick runs; otherwise the list would stay hidden.
    form.cmbBaud.setVisible(form.cbBaudRate.checked());
  };
  form.cmbBaud.onChange = [&] { ++picks; };
  form.sbLimpaLista.onClick = [&] { ++clears; };
  SettingsDialogWidget dialog(form, dispatcher);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

  clickBox(find<QCheckBox>(dialog, "cbBaudRate"));
  EXPECT_EQ(speedClicks, 1);
  auto* speeds = find<QComboBox>(dialog, "cmbBaud");
  EXPECT_TRUE(speeds->isVisible());
  EXPECT_EQ(speeds->currentText(), QStringLiteral("38400"));
  EXPECT_EQ(picks, 0);  // selected by the program, not picked

  // QComboBox emits activated only for a user's choice, unlike currentIndexChanged, so emitting it
  // plays the pick. It does not move the widget's own index, hence the check on the model.
  speeds->activated(3);
  EXPECT_EQ(form.cmbBaud.itemIndex(), 3);
  EXPECT_EQ(picks, 1);

  QTest::mouseClick(find<QToolButton>(dialog, "sbLimpaLista"), Qt::LeftButton);
  EXPECT_EQ(clears, 1);
}

TEST_F(SettingsDialogTest, AHandlerErrorGoesToTheErrorReport) {
  form.cbLimpaLista.onClick = [] { throw std::runtime_error("Unable to write to /ro/Lumtor.ini"); };
  SettingsDialogWidget dialog(form, dispatcher);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  auto* box = find<QCheckBox>(dialog, "cbLimpaLista");
  clickBox(box);
  ASSERT_EQ(dialogs.errorReports.size(), 1u);
  // The report ends in a full stop that the exception's text does not have.
  EXPECT_EQ(dialogs.errorReports[0], "Unable to write to /ro/Lumtor.ini.");
  // Whichever state the failed click leaves, widget and model have to agree on it.
  EXPECT_EQ(box->isChecked(), form.cbLimpaLista.checked());
}

// The stored picture is a baseline JPEG of 1672 x 1440 with three colour components.
TEST(SwitcherPicture, IsABaselineJpegOfTheExpectedShape) {
  doubles::guiApp();
  ASSERT_FALSE(switcherPicture().isNull());
  QFile file(QStringLiteral(":/lumtor/comutadora.jpg"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray data = file.readAll();
  ASSERT_GT(data.size(), 4);
  // Plain char may be signed, in which case FF would read as -1 and spoil both the comparisons and
  // the shifts.
  auto byte = [&](qsizetype i) { return static_cast<unsigned char>(data[i]); };
  ASSERT_EQ(byte(0), 0xFF);
  ASSERT_EQ(byte(1), 0xD8);
  bool jfif = false;
  int frameMarker = -1, width = 0, height = 0, components = 0, precision = 0;
  // Starts after the two-byte start marker and hops from segment to segment until a frame header
  // is found. If none turns up, frameMarker stays -1 and the check below fails.
  for (qsizetype i = 2; i + 4 < data.size() && frameMarker < 0;) {
    ASSERT_EQ(byte(i), 0xFF) << "at " << i;
    int marker = byte(i + 1);
    int length = byte(i + 2) << 8 | byte(i + 3);
    // The length 5 is given explicitly because the identifier includes its closing zero byte,
    // which a plain C string would drop.
    if (marker == 0xE0 && data.mid(i + 4, 5) == QByteArray("JFIF\0", 5)) jfif = true;
    // C0 to CF are frame headers except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
    // coding conditions).
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      frameMarker = marker;
      precision = byte(i + 4);
      // Height comes before width, both high byte first: a width stored as 06 88 gives 6 * 256 +
      // 136 = 1672.
      height = byte(i + 5) << 8 | byte(i + 6);
      width = byte(i + 7) << 8 | byte(i + 8);
      components = byte(i + 9);
    }
    // The length counts its own two bytes but not the marker's two, so a segment at 2 with length
    // 16 is followed by one at 20.
    i += 2 + length;
  }
  EXPECT_TRUE(jfif);
  EXPECT_EQ(frameMarker, 0xC0);  // baseline DCT
  EXPECT_EQ(precision, 8);
  EXPECT_EQ(width, 1672);
  EXPECT_EQ(height, 1440);
  EXPECT_EQ(components, 3);
}

// Mean difference per colour channel, from 0 for equal pictures up to 255. If red alone is off by
// 3 everywhere, the result is 1. Both images must have the same size, since the loops follow the
// first one, and must not be empty, since the total is divided by the area.
double meanDifference(const QImage& a, const QImage& b) {
  QImage x = a.convertToFormat(QImage::Format_RGB32);
  QImage y = b.convertToFormat(QImage::Format_RGB32);
  double total = 0;
  for (int row = 0; row < x.height(); ++row) {
    for (int column = 0; column < x.width(); ++column) {
      QRgb p = x.pixel(column, row), q = y.pixel(column, row);
      total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  }
  return total / (3.0 * x.width() * x.height());
}

TEST(PictureWindowTest, StretchesThePictureOverTheClientAreaWithoutKeepingItsShape) {
  doubles::guiApp();
  PictureWindow window;
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Comutadora USB"));
  EXPECT_EQ(window.size() + QSize(8, 31), QSize(573, 498));
  EXPECT_FALSE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(window.windowFlags() & Qt::WindowCloseButtonHint);
  window.show();
  const QImage source = switcherPicture();
  // Keeping its shape, the picture would cover only about 232 x 200 of the second size and 200 x
  // 172 of the third, so stretching is easy to tell apart there. At the first size it would still
  // fill about 542 of 565 columns, too little difference for the contrast check.
  for (QSize size : {QSize(565, 467), QSize(700, 200), QSize(200, 600)}) {
    window.resize(size);
    QApplication::processEvents();
    QImage shown = window.grab().toImage();
    ASSERT_EQ(shown.size(), size);
    QImage stretched = source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Builds the counter-example: the picture fitted with its shape kept, centred on the window's
    // background colour.
    QImage kept(size, QImage::Format_RGB32);
    kept.fill(window.palette().color(QPalette::Window));
    {
      QPainter painter(&kept);
      QImage fitted = source.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
      painter.drawImage((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2, fitted);
    }
    double stretchedOff = meanDifference(shown, stretched);
    EXPECT_LT(stretchedOff, 3.0) << size.width() << "x" << size.height();
    if (size != QSize(565, 467)) {
      EXPECT_GT(meanDifference(shown, kept), stretchedOff + 5.0) << size.width() << "x" << size.height();
    }
  }
}

// Each showing is a fresh modal window, gone once the user closes it.
TEST(QtWindowsTest, EveryShowingIsAFreshModalWindowDestroyedWhenClosed) {
  doubles::guiApp();
  lumtor::doubles::RecordingDialogs dialogs;
  QtWindows windows(dialogs);
  QWidget owner;
  windows.setParentWindow(&owner);
  // QPointer turns null when its widget is destroyed, so destruction can be checked without
  // touching a dead object.
  std::vector<QPointer<QWidget>> seen;
  // Call this just before the blocking show; the queued shot then runs inside the modal loop and
  // closes the window.
  auto closeNext = [&seen](const char* expectedName) {
    QTimer::singleShot(0, [&seen, expectedName] {
      QWidget* modal = QApplication::activeModalWidget();
      ASSERT_NE(modal, nullptr);
      EXPECT_EQ(modal->objectName(), QString::fromLatin1(expectedName));
      seen.emplace_back(modal);
      modal->close();
    });
  };
  closeNext("fmImagem");
  windows.showPictureModal();
  closeNext("fmImagem");
  windows.showPictureModal();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[0].isNull());
  EXPECT_TRUE(seen[1].isNull());

  SettingsForm form{speedItemsInTableOrder()};
  form.cbLimpaLista.onClick = nullptr;
  // Ticked before any dialog exists, so seeing the tick later shows that a new dialog takes its
  // starting state from the form.
  form.cbLimpaLista.setChecked(true);
  bool shownTicked = false;
  QTimer::singleShot(0, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    EXPECT_EQ(modal->objectName(), QStringLiteral("fmConfiguracao"));
    EXPECT_EQ(modal->parentWidget(), &owner);
    auto* box = modal->findChild<QCheckBox*>(QStringLiteral("cbLimpaLista"));
    // A box that cannot be found leaves this false, so the check after the call fails instead of
    // the lambda crashing.
    shownTicked = box && box->isChecked();
    seen.emplace_back(modal);
    modal->close();
  });
  windows.showSettingsModal(form);
  EXPECT_TRUE(shownTicked);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_TRUE(seen[2].isNull());
  // The form outlives its dialog: changing it afterwards touches no widget.
  form.cbLimpaLista.setChecked(false);
}

}  // namespace
}  // namespace lumtor::qt_ui
