/*
 * Ties the lines of a consultation's section list to the sections and function keys behind them,
 * and handles the colour and storage of its status. Texts, sections and keys are separate lists
 * joined by position alone, so a line added or moved in one has to move in the others.
 * lineaSeccionTecla turns a key into a line, and seccionConsulta turns a line into its section.
 */
#include "clinical/SeccionesConsulta.h"

#include "core/Datos.h"
#include "platform/db/Table.h"

#include <QList>

namespace velmora {

namespace {

// Same order and length as textosSecciones for the same flags. The reduced edition is tested
// first, so with both flags set `dental` changes nothing.
QList<SeccionConsulta> secciones(bool reducida, bool dental)
{
    using enum SeccionConsulta;
    if (reducida)
        return {Historial, HistoriaActual, Informes};
    return {Historial,   HistoriaActual,         dental ? Trabajos : PruebasConsulta,
            Exploracion, DiagnosticoTratamiento, Informes};
}

} // namespace

QStringList textosSecciones(bool reducida, bool dental)
{
    if (reducida)
        return {QStringLiteral("Historial"), QStringLiteral("Historia Actual"), QStringLiteral("Informe")};
    if (dental)
        return {QStringLiteral("Historial (F5)"),
                QStringLiteral("Historia Actual (F6)"),
                QStringLiteral("Trabajos (F7)"),
                QStringLiteral("Exploración (F8)"),
                QStringLiteral("Diagnóstico/Tratamiento (F11)"),
                QStringLiteral("Informe (F12)")};
    return {QStringLiteral("Historial              "), QStringLiteral("Historia actual        "),
            QStringLiteral("Expl. Complementarias  "), QStringLiteral("Exploración            "),
            QStringLiteral("Diagnóstico/Tratamiento"), QStringLiteral("Informe                ")};
}

std::optional<SeccionConsulta> seccionConsulta(bool reducida, bool dental, int linea)
{
    const QList<SeccionConsulta> lista = secciones(reducida, dental);
    if (linea < 0 || linea >= lista.size())
        return std::nullopt;
    return lista.at(linea);
}

std::optional<int> lineaSeccionTecla(int tecla, bool reducida)
{
    const QList<int> teclas =
        reducida ? QList<int>{Qt::Key_F5, Qt::Key_F6, Qt::Key_F12}
                 : QList<int>{Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8, Qt::Key_F11, Qt::Key_F12};
    // The position in the key list is the line: F12 gives 5 in the full list and 2 in the reduced
    // one.
    const qsizetype linea = teclas.indexOf(tecla);
    if (linea < 0)
        return std::nullopt;
    return int(linea);
}

EstadoConsulta estadoSeccion(SeccionConsulta seccion, EstadoConsulta estado)
{
    const bool sinHistorial =
        seccion == SeccionConsulta::Historial || seccion == SeccionConsulta::Exploracion;
    return sinHistorial && estado == EstadoConsulta::CerradaPropia ? EstadoConsulta::Abierta : estado;
}

std::optional<QColor> colorCausaBaja(const QString& valor)
{
    static const struct
    {
        const char* valor;
        QColor color;
    } causas[] = {
        {"1", QColor(255, 0, 0)},     // "Causa Baja"
        {"2", QColor(255, 255, 255)}, // "NO Causa Baja"
        {"3", QColor(0, 255, 0)},     // "Causa Alta"
    };
    for (const auto& causa : causas)
        if (valor == QLatin1String(causa.valor))
            return causa.color;
    return std::nullopt;
}

void ponerCausaBaja(TDatos& datos, const QString& valor)
{
    db::Table& consulta = *datos.Consulta;
    consulta.Edit();
    try {
        // The status is kept in the NUMERO_AUDIOMETRIA column.
        datos.ConsultaNUMERO_AUDIOMETRIA->setAsString(valor);
        consulta.Post();
    } catch (...) {
        // A failed Post can leave the edit pending; cancelling it drops the new value before the
        // error goes on to the caller.
        if (consulta.State() != db::DataSetState::Browse)
            consulta.Cancel();
        throw;
    }
}

} // namespace velmora
