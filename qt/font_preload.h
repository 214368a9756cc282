#pragma once
// Reads the system's fonts (fontconfig's configuration and font list, some ten milliseconds)
// on a thread of its own while the window is being built. The first text the window measures
// waits for it, if it is not done by then, instead of doing it all itself.
#include <thread>

namespace lumtor::qt_ui {

class FontPreload {
 public:
  // Needs the application object, which must outlive this one.
  FontPreload();
  ~FontPreload();
  FontPreload(const FontPreload&) = delete;
  FontPreload& operator=(const FontPreload&) = delete;

 private:
  std::thread reader_;
};

}  // namespace lumtor::qt_ui
