/*
 * Builds the diagnostics window from child controls stacked in one column, and draws the timeline
 * of states itself with GDI. The tables, labels and buttons go through the binder, which carries
 * model changes to the screen and user actions back; the notes edit and the timeline are wired
 * here by hand. A change of the chart only invalidates the timeline's window, and the next
 * WM_PAINT turns the chart's current state into boxes, lines and texts. The constructor makes the
 * controls before it calls layOut, which moves them by their handles. Closing hides the window, so
 * handles and bindings stay usable for the next show.
 */
#include "win32/diagnostics_window.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/diagnostics/timeline_drawing.h"
#include "core/text/bytes.h"
#include "win32/shown_text.h"
#include "windows/wide_text.h"

namespace lumtor::win32_ui {

namespace {

constexpr wchar_t kTimelineClass[] = L"LumtorTimeline";

// Paints the chart whose address createTimeline left in GWLP_USERDATA. The client area is filled
// with white here because the class has no background brush; the chart then gets that area less 4
// pixels on each side. If WM_PAINT comes before the address is stored, the pointer is null and
// just the white is drawn, but BeginPaint and EndPaint still run, or Windows would keep asking for
// the same paint.
LRESULT CALLBACK timelineProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT painting;
    HDC dc = ::BeginPaint(hwnd, &painting);
    RECT area;
    ::GetClientRect(hwnd, &area);
    ::FillRect(dc, &area, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    auto* chart = reinterpret_cast<const TimelineChart*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    ::InflateRect(&area, -4, -4);
    // paintTimeline measures and writes with the font it finds in the DC, so the font must be
    // selected before the call.
    HGDIOBJ oldFont = ::SelectObject(dc, dialogFont());
    if (chart) paintTimeline(dc, area, chart->timeline());
    ::SelectObject(dc, oldFont);
    ::EndPaint(hwnd, &painting);
    return 0;
  }
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// Ties the new window to `chart` by address, so the chart must outlive the window's painting. The
// static registers the window class on the first call; later calls go straight to making a window.
HWND createTimeline(HWND parent, TimelineChart& chart) {
  static const bool registered = [] {
    WNDCLASSEXW timelineClass{};
    timelineClass.cbSize = sizeof timelineClass;
    timelineClass.lpfnWndProc = timelineProcedure;
    timelineClass.hInstance = ::GetModuleHandleW(nullptr);
    timelineClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    timelineClass.lpszClassName = kTimelineClass;
    return ::RegisterClassExW(&timelineClass) != 0;
  }();
  (void)registered;
  HWND timeline = createControl(parent, kTimelineClass, shown(chart.spokenName()), 0, 0, 0, 10, 10);
  ::SetWindowLongPtrW(timeline, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&chart));
  nameWindow(timeline, chart.name());
  // The subscription can outlast the window, hence the IsWindow test on the captured handle.
  // Several changes before the next WM_PAINT cost one drawing. FALSE skips the erase, since the
  // paint fills the background itself.
  chart.changed.subscribe([timeline] {
    if (::IsWindow(timeline)) ::InvalidateRect(timeline, nullptr, FALSE);
  });
  return timeline;
}

}  // namespace

void paintTimeline(HDC dc, RECT area, const Timeline& timeline) {
  TEXTMETRICW font{};
  ::GetTextMetricsW(dc, &font);
  // Text is measured in the same converted form that TextOutW draws below, so the room the layout
  // reserves matches what is written.
  const TimelineMetrics metrics{[dc](const std::string& text) {
                                  const std::wstring wide = shown(text);
                                  SIZE size{};
                                  ::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
                                  return static_cast<double>(size.cx);
                                },
                                static_cast<double>(font.tmHeight), static_cast<double>(font.tmAscent), 1.0};
  const TimelineDrawing drawing =
      timelineDrawing(timeline, area.right - area.left, area.bottom - area.top, metrics);
  // Whole pixels, and never none: a short drop keeps its pixel.
  const auto at = [](double value) { return static_cast<LONG>(std::lround(value)); };
  // Both edges are rounded from the origin, not the width on its own, so boxes that touch still
  // touch: one from 10.4 to 15.6 fills 10 to 16, and the next starts at 16. A box from 20.1 to
  // 20.3 would round to nothing, and the max makes it 20 to 21.
  for (const TimelineBox& box : drawing.boxes) {
    const LONG left = area.left + at(box.left);
    const LONG top = area.top + at(box.top);
    const RECT shape{left, top, std::max(left + 1, area.left + at(box.left + box.width)),
                     std::max(top + 1, area.top + at(box.top + box.height))};
    HBRUSH brush = ::CreateSolidBrush(RGB(box.colour.red, box.colour.green, box.colour.blue));
    ::FillRect(dc, &shape, brush);
    ::DeleteObject(brush);
  }
  HGDIOBJ pen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
  // The end point goes one pixel further along the line: a vertical line down to y 10 is drawn to
  // 11, a horizontal one to x 50 is drawn to 51.
  for (const TimelineLine& line : drawing.lines) {
    ::MoveToEx(dc, area.left + at(line.x1), area.top + at(line.y1), nullptr);
    // LineTo leaves out its last pixel.
    ::LineTo(dc, area.left + at(line.x2) + (line.x1 == line.x2 ? 0 : 1), area.top + at(line.y2) + (line.x1 == line.x2 ? 1 : 0));
  }
  ::SelectObject(dc, pen);
  ::SetBkMode(dc, TRANSPARENT);
  // With TA_BASELINE the y given to TextOutW is the text's baseline, which is what the layout
  // supplies, not the top of the letters.
  const UINT alignment = ::SetTextAlign(dc, TA_LEFT | TA_BASELINE);
  for (const TimelineText& text : drawing.texts) {
    const std::wstring wide = shown(text.text);
    ::TextOutW(dc, area.left + at(text.left), area.top + at(text.baseline), wide.c_str(), static_cast<int>(wide.size()));
  }
  ::SetTextAlign(dc, alignment);
}

// The window comes first because the controls need it as parent. Their 10 by 10 sizes are
// placeholders until layOut, which comes last since it moves the controls and takes the tables'
// heights from their rows.
DiagnosticsWindow::DiagnosticsWindow(DiagnosticsForm& form, Dispatcher& dispatcher,
                                     windows_platform::Win32EventLoop& loop, HWND owner)
    : form_(form), binder_(dispatcher, loop) {
  create(shown(form.caption), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, owner, kOuterWidth, kOuterHeight);
  nameWindow(hwnd(), "fmDiagnostico");
  const DWORD table = WS_TABSTOP | LVS_REPORT | LVS_NOSORTHEADER | LVS_SINGLESEL;
  terminals_ = createControl(hwnd(), WC_LISTVIEWW, L"", table, 0, 0, 10, 10, WS_EX_CLIENTEDGE);
  binder_.bind(terminals_, form.sgTerminais, {70, 75, 55, 55, 60, 60, 115, 110});
  silence_ = createControl(hwnd(), WC_STATICW, L"", SS_LEFT | SS_NOPREFIX, 0, 0, 10, 10);
  ::SendMessageW(silence_, WM_SETFONT, reinterpret_cast<WPARAM>(boldFont(8)), FALSE);
  binder_.bind(silence_, form.lbSilencio);
  line_ = createControl(hwnd(), WC_LISTVIEWW, L"", table, 0, 0, 10, 10, WS_EX_CLIENTEDGE);
  binder_.bind(line_, form.sgLinha, {330, 380});
  timelineTitle_ = createControl(hwnd(), WC_STATICW, L"", SS_LEFT | SS_NOPREFIX, 0, 0, 10, 10);
  binder_.bind(timelineTitle_, form.lbLinhaDoTempo);
  timeline_ = createTimeline(hwnd(), form.tlEstados);
  notesTitle_ = createControl(hwnd(), WC_STATICW, L"", SS_LEFT | SS_NOPREFIX, 0, 0, 10, 10);
  binder_.bind(notesTitle_, form.lbObservacoes);
  // Typed by the technician; the program never writes it, so it only follows the typing.
  notes_ = createControl(hwnd(), WC_EDITW, memoShown(form.mmObservacoes.text()),
                         WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 0, 0, 10, 10,
                         WS_EX_CLIENTEDGE);
  // The notes edit has no binding, so its name for automation is set here.
  nameWindow(notes_, form.mmObservacoes.name());
  clear_ = createControl(hwnd(), WC_BUTTONW, L"", WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 10, 10);
  save_ = createControl(hwnd(), WC_BUTTONW, L"", WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 10, 10);
  binder_.bind(clear_, form.btnZerar);
  binder_.bind(save_, form.btnSalvarRelatorio);
  layOut();
}

void DiagnosticsWindow::show() {
  ::ShowWindow(hwnd(), SW_SHOW);
  ::SetForegroundWindow(hwnd());
}

// Stacks the controls from the top with `y` as the running position: `place` puts one down and
// moves `y` past it and a gap of 4. The calls must therefore stay in screen order.
void DiagnosticsWindow::layOut() {
  RECT client;
  ::GetClientRect(hwnd(), &client);
  const int width = client.right - 16;
  int y = 8;
  auto place = [&](HWND control, int height) {
    ::MoveWindow(control, 8, y, width, height, TRUE);
    y += height + 4;
  };
  // The tables are as tall as their rows, so that they never scroll and the timeline gets the rest.
  auto tallAsItsRows = [](HWND table) {
    // A heading of 24 pixels and four rows of 17 give 24 + 68 + 6 = 98. Row 0 stands for the
    // height of the others; in an empty table the count of 0 cancels the row part.
    RECT heading{}, item{};
    ::GetWindowRect(ListView_GetHeader(table), &heading);
    ListView_GetItemRect(table, 0, &item, LVIR_BOUNDS);
    return (heading.bottom - heading.top) + ListView_GetItemCount(table) * (item.bottom - item.top) + 6;
  };
  place(terminals_, tallAsItsRows(terminals_));
  place(silence_, 18);
  place(line_, tallAsItsRows(line_));
  place(timelineTitle_, 18);
  // Sets aside the notes' title, the notes and the button row, 22 + 74 + 36 = 132 pixels. With a
  // client height of 680 and y at 350 the timeline gets 198. In a low window it keeps 40, and what
  // follows runs past the bottom edge.
  const int rest = client.bottom - y - (18 + 4) - (70 + 4) - (28 + 8);
  place(timeline_, std::max(40, rest));
  place(notesTitle_, 18);
  place(notes_, 70);
  ::MoveWindow(clear_, 8, y, 110, 26, TRUE);
  ::MoveWindow(save_, client.right - 8 - 160, y, 160, 26, TRUE);
}

LRESULT DiagnosticsWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  if (binder_.handles(message, wParam, lParam)) return 0;
  switch (message) {
    case WM_COMMAND:
      // The text is read and converted before the action starts and is captured by value, so the
      // action works on the text as it was at this notification.
      if (reinterpret_cast<HWND>(lParam) == notes_ && HIWORD(wParam) == EN_CHANGE) {
        // The edit keeps its lines with CR LF, as the report wants them.
        binder_.userAction([this, text = utf8ToCp1252(windows_platform::narrowed(windowText(notes_)))] {
          form_.mmObservacoes.setText(text);
        });
        return 0;
      }
      break;
    // The base class goes first and supplies the brush; the red is set after it so that it is the
    // colour left in the DC.
    case WM_CTLCOLORSTATIC:
      if (reinterpret_cast<HWND>(lParam) == silence_) {
        LRESULT brush = Window::handle(message, wParam, lParam);
        ::SetTextColor(reinterpret_cast<HDC>(wParam), RGB(255, 0, 0));
        return brush;
      }
      break;
    case WM_SIZE: layOut(); return 0;
    // Returning 0 keeps the message from DefWindowProcW, which would destroy the window.
    case WM_CLOSE:
      // Kept for the next opening; the program stops its refresh.
      ::ShowWindow(hwnd(), SW_HIDE);
      binder_.userAction([this] { form_.userClose(); });
      return 0;
    default: break;
  }
  return Window::handle(message, wParam, lParam);
}

}  // namespace lumtor::win32_ui
