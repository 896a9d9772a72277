#pragma once

#include <QString>

class QWidget;

namespace velmora {

// Opens the edition's help file ("Velmora.hlp", "ZEV.hlp" or "Cutora.hlp" beside the program)
// with the program the desktop gives it, at `tema` when one is named (as the link's fragment).
// A missing file is told in a message over `parent`.
void abrirAyuda(QWidget* parent, const QString& tema = {});

} // namespace velmora
