#pragma once
// The tool-bar pictures and button glyphs, drawn at start-up so that no image files are needed.
#include <QIcon>

class QPainter;

namespace lumtor::qt_ui {

enum class Picture {
  Explore,         // a folder: the file browser on the program's folder
  DeviceManager,   // a computer with its devices
  NetworkFile,     // a text file
  GenerateFile,    // a text file with a star: a new file is written
  Settings,        // a cog wheel
  Help,            // a question mark
  SwitcherPhoto,   // the switcher box
  ClearMemo,       // an eraser
  ClearComList,    // a list crossed out
};

// Every picture is drawn on a square of this side, scaled down by the tool bar as needed.
inline constexpr int kPictureSize = 32;

QIcon picture(Picture which);
// The drawing itself, on a painter whose square of kPictureSize is the picture: also the source
// of the installed icon, so the menu shows what the window shows.
void drawPicture(QPainter& painter, Picture which);

}  // namespace lumtor::qt_ui
