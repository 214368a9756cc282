/*
 * Builds the settings dialog over the control models of a SettingsForm: a tool bar with one button
 * on top, a column of check boxes and the speed list below it. The constructor creates each Qt
 * control and hands it with its model to the one ViewBinder, which takes the place of connections
 * written out here. The destructor has to quiet the controls before Qt deletes them.
 */
#include "qt/settings_dialog_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/ui/settings_form.h"
#include "qt/keyboard.h"
#include "qt/pictures.h"
#include "qt/window_geometry.h"

namespace lumtor::qt_ui {

// CustomizeWindowHint drops the default decorations, so the window gets just the two named after
// it, title and close button.
SettingsDialogWidget::SettingsDialogWidget(SettingsForm& form, Dispatcher& dispatcher, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      binder_(dispatcher) {
  setObjectName(QStringLiteral("fmConfiguracao"));
  setWindowTitle(fromCp1252(form.caption));
  setAccessibleName(fromCp1252(form.caption));
  // The client area is the outer size less the frame: 472 x 256 gives 464 x 225.
  setFixedSize(clientSizeFor(kOuterSize));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("ToolBar1"));
  bar->setIconSize(QSize(24, 24));
  auto* sbLimpaLista = new QToolButton(bar);
  sbLimpaLista->setIcon(picture(Picture::ClearComList));
  sbLimpaLista->setAutoRaise(true);
  bar->addWidget(sbLimpaLista);
  binder_.bind(sbLimpaLista, form.sbLimpaLista);
  column->addWidget(bar);

  auto* body = new QVBoxLayout;
  body->setContentsMargins(16, 8, 16, 8);
  // The order here is the order on screen; cbBaudRate comes last because the speed list goes right
  // under it.
  for (CheckBox* model : {&form.cbAutoGrava, &form.cbLimpaLista, &form.cbIniciarModoTeste, &form.cbBaudRate}) {
    auto* box = new QCheckBox(this);
    binder_.bind(box, *model);
    body->addWidget(box);
  }
  // The speed list sits just below "Velocidade COM", indented like a detail of it.
  auto* speedRow = new QHBoxLayout;
  speedRow->addSpacing(20);
  auto* cmbBaud = new QComboBox(this);
  cmbBaud->setMinimumContentsLength(10);
  // The width follows the ten characters set above, not the items, so filling the list does not
  // move the layout.
  cmbBaud->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  binder_.bind(cmbBaud, form.cmbBaud);
  speedRow->addWidget(cmbBaud);
  speedRow->addStretch(1);
  body->addLayout(speedRow);
  auto* record = new QCheckBox(this);
  binder_.bind(record, form.cbGravaRegistro);
  body->addWidget(record);
  body->addStretch(1);
  column->addLayout(body, 1);
  focusMark_ = new FocusMark(this);
}

// The body runs while the child widgets still exist; binder_ goes next, and QWidget deletes the
// children after that.
SettingsDialogWidget::~SettingsDialogWidget() {
  focusMark_->setWidget(nullptr);  // it would follow its control into the teardown
  // What the widgets signal while they are torn down is not the user's doing.
  for (QObject* child : findChildren<QObject*>()) child->blockSignals(true);
}

}  // namespace lumtor::qt_ui
