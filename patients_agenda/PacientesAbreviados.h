#pragma once

#include "platform/db/Dataset.h"

#include <QString>

namespace velmora {

class TDatos;

// The quick creation of a patient without its window. The new patient exists from the start:
// crear() takes the next number of the patient counter and stores a row with that code and the
// default company; the person then completes the row, and it is either kept (entregar()) or
// taken back (cancelar()).
//
// Pacientes and Contadores must be open.
class AltaAbreviada
{
public:
    explicit AltaAbreviada(TDatos& datos);

    // Takes the number (the counter row is written under its record lock: a workstation that
    // holds it makes this fail with "Record locked by another user.") and stores the new patient.
    // A code already used is refused by the data module (message 1, EAbort): the number stays
    // taken, so the next attempt takes the following one. Nothing is stored when it fails.
    void crear();
    bool creado() const { return m_creado; }
    qint64 numero() const { return m_numero; }
    QString codigo() const { return m_codigo; }
    // The patient in hand when the creation started.
    QString pacienteAnterior() const { return m_pacienteAnterior; }

    // Whether another patient than the new one holds the code the new row now has, so that a
    // post would be refused (and the row's typing dropped by the data module's rule).
    bool codigoOcupado() const;

    // Gives the creation up: pending typing is dropped, the new patient's row is deleted and
    // the counter is taken back by one when it still holds this creation's number (when
    // another workstation has taken a number meanwhile, it keeps that one). Pacientes then
    // stands on the previous patient in hand, who is handed over again.
    void cancelar();
    bool cancelado() const { return m_cancelado; }

    // Hands over the patient on which Pacientes stands as the logged-in user's patient in hand;
    // after cancelar(), the previous one.
    void entregar();

private:
    TDatos& m_datos;
    QString m_pacienteAnterior;
    QString m_codigo;
    qint64 m_numero = 0;
    db::Bookmark m_fila;
    bool m_creado = false;
    bool m_cancelado = false;
};

} // namespace velmora
