#pragma once

#include "billing/ReciboConsulta.h"
#include "platform/db/Errors.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

class TDatos;

namespace report {
class Report;
class RenderedDocument;
} // namespace report

// A charge that another workstation made after this one last read the lines: any write to the
// charge's lines ("Añadir Concepto", the line editor, the deletion of a line, "Cobro") is
// refused, naming the invoice number the lines carry.
class ConsultaYaCobrada : public db::EDatabaseError
{
public:
    explicit ConsultaYaCobrada(const QVariant& numero);
    // The invoice number as the receipt prints it.
    const QString& numero() const { return m_numero; }

private:
    QString m_numero;
};

// The key of one charge line: the charge it belongs to (doctor, patient, consultation date) and
// its CONTADOR, which the table gives once and never again.
struct ClaveLineaCobro
{
    QString doctor;
    QString paciente;
    QDate fecha;
    qint64 contador = 0;

    // The key of the line the charge window's cursor (CosteConsulta) stands on.
    static ClaveLineaCobro actual(TDatos& datos);
};

// The invoice number one of the lines of the consultation (patient, date) carries as stored, only
// the lines of `doctor` when one is given; null while the charge is open.
QVariant facturaGuardada(TDatos& datos, const QString& paciente, const QDate& fecha,
                         const std::optional<QString>& doctor = std::nullopt);

// Runs `escritura`, a change of the lines of the charge (doctor, paciente, fecha), as one write
// that holds while another workstation charges the consultation: under the consultation's charge
// lock (which every writer of the consultation's charges, "Cobro" included, takes before its
// transaction, waiting a moment for another one's), inside one transaction, and only once the
// charge's lines, read again as stored, show it open. When one of them has its invoice number it
// throws ConsultaYaCobrada with nothing written, and the charge window's cursor shows the lines
// as stored.
void escribirEnCobroAbierto(TDatos& datos, const QString& doctor, const QString& paciente, const QDate& fecha,
                            const std::function<void()>& escritura);

// Inside escribirEnCobroAbierto: puts the charge window's cursor on the line `clave` as stored and
// in edit, under its record lock. A line no longer stored under that key throws the engine's
// "deleted" error (EDBEngineError::Code::RecordChanged) and nothing else is touched.
void editarLineaCobro(TDatos& datos, const ClaveLineaCobro& clave);

// The charge of one consultation: the lines of CosteConsulta of one doctor, patient and
// consultation date (the table's range while the charge window is open), their total, the line
// taken from the company's tariff, and "Cobro", which gives the charge its invoice number, books
// it in the cash book and lays out its receipt. The consultation is the current row of Consulta,
// the patient the current row of Pacientes and the company the current row of Companias.
class CobroConsulta
{
public:
    CobroConsulta(TDatos& datos, VentanaCobro ventana);

    // The doctor whose lines make the charge: the agenda's charge is the appointment's doctor
    // (AgendaConsulta.DOCTOR); the daily consultation's is the doctor of the user's agenda, or the
    // logged-in user when he works on none. A read-only charge shows the lines of the
    // consultation's author instead.
    static QString doctorDelCobro(TDatos& datos, VentanaCobro ventana);

    // Ranges CosteConsulta on the charge of `doctor` for the current consultation.
    void situar(const QString& doctor);
    // Removes the range.
    void liberar();
    const QString& doctor() const { return m_doctor; }

    bool hayLineas() const;
    // A charge is made once its lines carry an invoice number (read from the current line).
    bool cobrada() const;
    // The sum of PRICE over the lines, unrounded; nothing when there is no line.
    std::optional<double> total() const;
    // The total as the window shows it: thousands separators and 2 decimals (3 with the
    // three-decimal switch); blank without lines.
    QString textoTotal() const;

    // Why "Añadir Concepto" cannot add a line before the search opens.
    enum class Alta { Posible, SinCompanias, SinTarifas };
    Alta comprobarAlta() const;
    // Appends the line of concept `codigoPrueba` of the company's tariff, then runs `despues` (the
    // commission it earns) on it, in one write to the open charge, and leaves it current; false
    // (nothing added) when the tariff has no such concept. Throws ConsultaYaCobrada, with nothing
    // added, when another workstation has charged the consultation meanwhile.
    bool anadirLinea(int codigoPrueba, const std::function<void()>& despues = {});

    // "Aceptar" of the line editor: the line `clave`, found again by its key, gets `descripcion`
    // and `precio`, in one write to the open charge; with `comision` its commission is given back
    // before and worked out again after. Throws ConsultaYaCobrada when the charge has its number
    // and the engine's "deleted" error when the line is gone, with nothing written in either case.
    static void modificarLinea(TDatos& datos, const ClaveLineaCobro& clave, const QString& descripcion,
                               double precio, bool comision);
    // The commission of the line `clave` given back and worked out again from the percentage in
    // force (the line editor left without a change). A charge made meanwhile or a line gone
    // leaves everything as it is stored, without a word: nothing was asked to be stored.
    static void recalcularComision(TDatos& datos, const ClaveLineaCobro& clave);

    // "Cobro". An open charge is numbered with the next invoice number and booked as one income
    // row of the cash book in one transaction: when any step fails, the lines stay unnumbered, no
    // cash row is left and the counter keeps its value. Each line is read again under its record
    // lock before it is numbered: lines another workstation charged meanwhile make it throw
    // ConsultaYaCobrada, leaving everything as that charge left it. The cash row is written first
    // and the invoice number last, just before the lines are numbered: another workstation's
    // charge waits for it in turn (tomarNumero) for the numbering and the commit only. Then the
    // receipt `recibo` (prepared by the caller) is laid out and its pages returned, for the caller
    // to send to the device; a layout that fails throws with the charge made, and a charge
    // already made is only laid out again.
    std::unique_ptr<report::RenderedDocument> cobrar(report::Report& recibo);

    // Deletes the current line, found again by its key, and `antes` (the commission given back)
    // with it, in one write to the open charge; throws ConsultaYaCobrada when the charge has been
    // made meanwhile, and the engine's "deleted" error when the line is gone.
    void borrarLinea(const std::function<void()>& antes);

private:
    // Reads each line again under its record lock, kept to the end of the transaction; throws
    // ConsultaYaCobrada when one carries an invoice number.
    // Returns the lines' row ids.
    std::vector<qint64> comprobarLineas();
    // Gives the locked lines `filas` the invoice number; the cursor still shows them without it
    // until it reads them again.
    void numerar(const std::vector<qint64>& filas, qint64 numero);
    void anotarEnCaja();
    // Appends and posts the line of the tariff row TarifasCompanias stands on.
    void anotarLinea();

    TDatos& m_datos;
    VentanaCobro m_ventana;
    QString m_doctor;
};

// The cash-book concept of a charge: "Paciente : " + code + "  " + surnames + ", " + name +
// " (Consulta : dd/mm/yyyy)", cut to the field's 100 characters.
QString conceptoCaja(const QString& codigo, const QString& apellidos, const QString& nombre,
                     const QDate& fecha);

} // namespace velmora
