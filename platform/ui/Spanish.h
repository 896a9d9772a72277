#pragma once

#include <QString>

namespace velmora::ui {

// Qt's own texts in Spanish: loads Qt's Spanish translation (standard buttons such as "Aceptar",
// the edit boxes' context menus, key names) from Qt's translations folder, with the keys named as
// a Spanish keyboard and the program's windows name them ("Supr", "Mayús", "Intro") and the kinds
// of entry of the file dialogs ("Carpeta") the translation lacks. Installed once in the
// application; returns false when Qt's translation file is missing.
bool installSpanishTranslation();

// The program's language, set once at its start, right after the application is created: the
// locale is Spanish (Spain) whatever the machine's, so Qt's dates, month and day names,
// calendars and dialogs are Spanish on any machine, and Qt's texts are translated
// (installSpanishTranslation, whose result it returns). The file dialogs write their dates and
// sizes in this locale too (DialogRunner).
bool installSpanish();

// The Spanish keyboard's name of a key or modifier that Qt names `qtName` ("Del" → "Supr",
// "Shift" → "Mayús"); other names are returned as they are.
QString spanishKeyName(const QString& qtName);

// The text a person reads for an error message: the engine's English texts that windows compare
// ("'32/13/2026' is not a valid date", "Key violation") in Spanish; any other text unchanged.
QString spanishErrorText(const QString& message);

} // namespace velmora::ui
