#pragma once
// The models' texts are Windows-1252 bytes; the wide API speaks UTF-16. Decoded here, once, at
// the view, and what the user types made one Windows-1252 byte a character.
#include <string>

#include "core/text/bytes.h"

namespace lumtor::win32_ui {

std::wstring shown(const Bytes& bytes);
// What typing into a field makes of `text`: one Windows-1252 byte a character ('?' for one the
// code page lacks); line breaks, tabs and other control characters, which a paste can bring, are
// left out.
Bytes typed(const std::wstring& text);
// A memo's text as an edit control holds it: every CR LF, CR or LF becomes CR LF.
std::wstring memoShown(const Bytes& bytes);
// A caption as a button shows it, its access key underlined ('&' before its first occurrence in
// either case) and its other ampersands doubled so that they stay text.
std::wstring withAccessKey(const Bytes& caption, char key);
// The window text of `window`.
std::wstring windowText(void* window);

}  // namespace lumtor::win32_ui
