#pragma once
// The tool-bar pictures and button glyphs, drawn at start-up so that no image files are needed.
#include <QIcon>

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

QIcon picture(Picture which);

}  // namespace lumtor::qt_ui
