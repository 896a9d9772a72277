#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace velmora::ui {

// ".rtf" files for the rich-text fields, which hold HTML. The reader and the writer know what the
// formatting bar makes: fonts, sizes, colours, bold, italic, underline, left/centred/right
// alignment and the paragraph's left indent (in points), plus tabs and line breaks. Characters
// outside ASCII are read from "\'hh" (code page 1252) and "\uN" (with "\ucN"), and written the
// same way. Destinations marked "{\*...}", pictures, objects, headers and footers, and document
// information are skipped; unknown control words are ignored.

// Whether `data` is RTF: it starts with "{\rtf".
bool isRtf(const QByteArray& data);

// Replaces the content of `document` with the text and formats of `rtf`. Never fails: a damaged
// file gives what could be read of it.
void readRtf(const QByteArray& rtf, QTextDocument& document);
// The same, giving the HTML a rich-text field stores.
QString rtfToHtml(const QByteArray& rtf);

// `document` as RTF: a font table and a colour table, then one "\pard ... \par" per paragraph.
QByteArray writeRtf(const QTextDocument& document);

// What a rich-text field receives from the file `path`: an RTF file as HTML; any other file as
// plain text (UTF-8, or code page 1252 when it is not valid UTF-8). Throws db::EFOpenError when
// the file cannot be read.
QString richTextFromFile(const QString& path);

} // namespace velmora::ui
