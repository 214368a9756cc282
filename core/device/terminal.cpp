#include "core/device/terminal.h"

#include "core/device/commands.h"
#include "core/serial/link.h"

namespace lumtor {

namespace {
constexpr int kLinesBeforeClearing = 30;

// The chunk as the memo shows it: NUL bytes as "#0", then, when asked, two TABs and the decimal
// value of every byte of that text.
Bytes displayText(const Bytes& chunk, bool withValues) {
  Bytes text;
  text.reserve(chunk.size() + 2);
  for (char c : chunk) {
    if (c == '\0') {
      text += "#0";
    } else {
      text += c;
    }
  }
  if (!withValues) return text;
  Bytes values = "\t\t";
  values.reserve(2 + text.size() * 5);
  for (char c : text) {
    values += '[';
    values += zeroPadded(static_cast<unsigned char>(c), 2);
    values += ']';
  }
  return text + values;
}
}  // namespace

void CommunicationTerminal::showReceived(const Bytes& chunk) {
  MainForm& f = ctx_.form;
  Memo& memo = f.mmComunicacao;
  // At or past the bound: a reception that brings several line breaks jumps over the exact count.
  if (memo.lineCount() >= kLinesBeforeClearing) memo.clear();
  Bytes text = displayText(chunk, f.cbHexa.checked());
  if (!f.cbAdd.checked()) {
    memo.appendText(text);
  } else if (f.cbNLinhas.checked()) {
    memo.insertLineAtTop("Linha " + zeroPadded(memo.lineCount() + 1, 3) + " - " + text);
  } else {
    memo.insertLineAtTop(text);
  }
}

void CommunicationTerminal::mmComunicacaoKeyPress(char key) {
  if (!ctx_.port.Connected()) return;
  Bytes s = upperAscii(Bytes(1, key));
  if (s == "V") ctx_.vars.QueryKind = PendingQuery::TypedIdentify;
  if (s[0] == kEsc) {
    ctx_.form.sbClear.click();
    ctx_.vars.TypedLine.clear();
    return;
  }
  // A failed write leaves the typed line and the log as they were.
  ctx_.port.SendBytes(s);
  Bytes& typed = ctx_.vars.TypedLine;
  typed += s;
  // A display command (D, two digits, a character) or a clear command (L, two digits) ends a line.
  if (typed.size() == 4 || (typed.size() == 3 && typed[0] == 'L')) {
    ctx_.form.mmLog.appendText(s + "\r\n");
    typed.clear();
  } else {
    ctx_.form.mmLog.appendText(s);
  }
}

void CommunicationTerminal::PageControl1Change() {
  MainForm& f = ctx_.form;
  int page = f.PageControl1.activePage();
  if (page == MainForm::kPageComunicacao) {
    f.btnPararModoTeste.click();
    f.mmLog.clear();
    ctx_.vars.TypedLine.clear();
    f.mmComunicacao.clear();
    f.mmComunicacao.setFocus();
    // An open error goes to the error report and ends the page change here.
    OpenPortFromPortField(ctx_);
  }
  f.CheckBox1.setVisible(page == MainForm::kPageModoTeste);
}

void CommunicationTerminal::sbClearClick() {
  ctx_.form.mmComunicacao.clear();
  ctx_.form.mmLog.clear();
  ctx_.vars.TypedLine.clear();
}

void CommunicationTerminal::cbAddClick() {
  ctx_.form.mmComunicacao.clear();
  ctx_.form.mmComunicacao.setFocus();
}

void CommunicationTerminal::CheckBox1Click() { ctx_.form.mmLog.clear(); }

}  // namespace lumtor
