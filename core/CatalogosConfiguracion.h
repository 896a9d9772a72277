#pragma once

#include "core/EdicionCatalogo.h"

#include <QString>
#include <functional>
#include <vector>

namespace velmora {

class TDatos;

// The small catalogues of the configuration menu: professions and complementary examination
// types.

// The columns that hold a profession code: the professions themselves and the patients (and
// their history copies) that carry one.
std::vector<ColumnaCodigo> columnasCodigoProfesion(const TDatos& datos);

// The code of a new profession: the highest profession code in use anywhere, plus one (1 for
// the first). A deleted profession's code is given again only when no patient still carries it,
// so a new profession never takes over another's patients.
qint64 siguienteCodigoProfesion(TDatos& datos);

// The number of a new examination type: the highest stored, plus one (1 for the first).
// Examinations recorded with a deleted type keep its number, and a new type may take it again.
qint64 siguienteCodigoExploracionC(TDatos& datos);

// For a catalogue whose table has no key (Profesiones): while it lives, a new row about to be
// posted with a code another row already holds (another workstation added one a moment before)
// takes the code `siguiente` gives. The handler that was in force is run after it and put back
// when this object ends.
class CodigoNuevoNoRepetido
{
public:
    CodigoNuevoNoRepetido(db::Table& tabla, QString campoCodigo, std::function<qint64()> siguiente);
    ~CodigoNuevoNoRepetido();
    CodigoNuevoNoRepetido(const CodigoNuevoNoRepetido&) = delete;
    CodigoNuevoNoRepetido& operator=(const CodigoNuevoNoRepetido&) = delete;

private:
    db::Table& m_tabla;
    std::function<void(db::Table&)> m_anterior;
};

} // namespace velmora
