#pragma once
// Pictures of every page and window, saved as PNG files, so that the look can be checked
// without a person at the screen.
#include <QString>

namespace lumtor::qt_ui {

class MainWindow;

// Saves main-<n>-<page>.png for each page, settings*.png and picture-<w>x<h>.png in `folder`;
// returns how many pictures could not be saved. Pages are switched in the view only: no
// handler runs.
int saveScreenshots(MainWindow& window, const QString& folder);

}  // namespace lumtor::qt_ui
