#pragma once

// The daily consultation's run on each engine with the catalogue of diagnoses and treatments
// (TratamientosTest), a patient in hand and the consultation whose lists are worked on.

#include "../tratamientos/TratamientosFixture.h"

#include "clinical/TratamientosConsulta.h"
#include "core/PacienteActual.h"

#include <QListWidget>

namespace velmora::test {

class TratamientosConsultaTest : public TratamientosTest
{
protected:
    static inline const QString kHub = QStringLiteral("ConsultaDiaria");

    void SetUp() override
    {
        TratamientosTest::SetUp();
        if (!datos)
            return;
        DiagnosticosModificados = 0;
        TratamientosModificados = 0;
        TratamientoConsultaAbierto = 0;
        // The daily consultation holds these while its sections open and close.
        for (db::Table* tabla : {datos->Consulta, datos->Pacientes})
            datos->AbrirTabla(tabla, kHub);
        for (db::Table* tabla : {datos->Diagnosticos, datos->Tratamientos, datos->DiagnosticosPacientes,
                                 datos->TratamientosPacientes, datos->AuxLista, datos->AuxLista2})
            if (!tabla->Active())
                tabla->Open();
    }

    void TearDown() override
    {
        if (datos) {
            for (db::Table* tabla : {datos->Consulta, datos->Pacientes})
                datos->CerrarTabla(tabla, kHub);
            DiagnosticosModificados = 0;
            TratamientosModificados = 0;
            FechaConsultaActiva.clear();
        }
        TratamientosTest::TearDown();
    }

    // Three diagnoses: Faringitis ("1", one treatment), Otitis media ("2", three) and Bronquitis
    // ("3", none).
    void catalogo()
    {
        diagnostico(QStringLiteral("1"), QStringLiteral("Faringitis"));
        diagnostico(QStringLiteral("2"), QStringLiteral("Otitis media"));
        diagnostico(QStringLiteral("3"), QStringLiteral("Bronquitis"));
        tratamiento(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("Gárgaras"),
                    QStringLiteral("Con sal"));
        tratamiento(QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("Analgésico"),
                    QStringLiteral("<p>Paracetamol <b>1 g</b> para $NOMBRE#</p>"));
        tratamiento(QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("Gotas óticas"),
                    QStringLiteral("Tres gotas"));
        tratamiento(QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("Antibiótico"),
                    QStringLiteral("Amoxicilina"));
        ponerContador(QStringLiteral("NUMERO_DIAGNOSTICO"), 3);
        ponerContador(QStringLiteral("TRATAMIENTO"), 4);
    }

    void paciente(const QString& codigo, const QString& nombre, const QString& apellidos)
    {
        addRow(*datos->Pacientes,
               {{"CODIGO_PACIENTE", codigo}, {"NOMBRE", nombre}, {"APELLIDOS", apellidos}});
    }

    // The consultation of `codigo` on `fecha` (with the key `numero` when given) in hand, as the
    // daily consultation leaves it for its sections: the patient in hand, the date, Consulta on it.
    void enConsulta(const QString& codigo, const QDate& fecha, const QString& numero = {},
                    const QString& usuario = {})
    {
        if (numero.isEmpty())
            anadirConsulta(codigo, fecha, QStringLiteral("REVISIÓN"), usuario);
        else
            anadirConsulta(codigo, fecha, QStringLiteral("REVISIÓN"), usuario,
                           {{"NUMERO_TRATAMIENTO", numero}});
        situarConsulta(codigo, fecha);
    }
    void situarConsulta(const QString& codigo, const QDate& fecha)
    {
        ponerPacienteActual(*datos, codigo);
        FechaConsultaActiva = fecha.toString(QStringLiteral("dd/MM/yyyy"));
        datos->Consulta->setIndexName({});
        datos->Consulta->SetRange({codigo, fecha}, {codigo, fecha});
    }

    // Rows of the consultation's lists.
    void diagnosticoPropio(const QString& numero, const QString& diagnostico, const QString& texto)
    {
        addRow(*datos->DiagnosticosPacientes,
               {{"NUMERO_TRATAMIENTO", numero}, {"NUMERO_DIAGNOSTICO", diagnostico}, {"DIAGNOSTICO", texto}});
    }
    void tratamientoPropio(const QString& numero, const QString& diagnostico, const QString& tratamiento,
                           const QString& nombre, const QString& texto = {})
    {
        addRow(*datos->TratamientosPacientes, {{"NUMERO_TRATAMIENTO", numero},
                                               {"NUMERO_DIAGNOSTICO", diagnostico},
                                               {"TRATAMIENTO", tratamiento},
                                               {"NOMBRE_TRATAMIENTO", nombre},
                                               {"MEMO_TRATAMIENTO", texto}});
    }
    qint64 propios(const QString& tabla, const QString& numero)
    {
        return filas(tabla, QStringLiteral("NUMERO_TRATAMIENTO = ?"), {numero});
    }
    // The stored treatment (consultation, diagnosis, treatment): its name and text; empty when
    // the consultation does not have it.
    QStringList tratamientoGuardado(const QString& numero, const QString& diagnostico,
                                    const QString& tratamiento)
    {
        QSqlQuery fila = datos->Database1->exec(
            QStringLiteral("SELECT NOMBRE_TRATAMIENTO, MEMO_TRATAMIENTO FROM TratamientosPacientes "
                           "WHERE NUMERO_TRATAMIENTO = ? AND NUMERO_DIAGNOSTICO = ? AND TRATAMIENTO = ?"),
            {numero, diagnostico, tratamiento});
        QStringList valores;
        if (fila.next())
            valores << fila.value(0).toString() << fila.value(1).toString();
        fila.finish();
        return valores;
    }

    // The lines of a check list, a checked one marked "[x] ".
    static QStringList lineas(const QListWidget* lista)
    {
        QStringList textos;
        for (int i = 0; i < lista->count(); ++i)
            textos << (lista->item(i)->checkState() == Qt::Checked ? QStringLiteral("[x] ") : QString()) +
                          lista->item(i)->text();
        return textos;
    }
    static QStringList lineas(const QList<LineaLista>& lista)
    {
        QStringList textos;
        for (const LineaLista& linea : lista)
            textos << (linea.marcada ? QStringLiteral("[x] ") : QString()) + linea.texto;
        return textos;
    }
};

} // namespace velmora::test
