/*
 * Names the cells of a threshold grid and moves between them, steps the two click-through test
 * answers, and hands an audiometry record to an external program. The grid and answer functions
 * depend only on their arguments and the constant lists; the database ones work on the tables and
 * fields of the TDatos they receive. prepararAudiometria creates what is missing under one
 * transaction, and verAudiometria posts its mark before it launches the program.
 */
#include "exams_imaging/Audiometria.h"

#include "core/Arranque.h"
#include "core/BulkInsert.h"
#include "core/Datos.h"
#include "platform/db/Database.h"
#include "platform/db/RowExists.h"
#include "platform/db/Table.h"
#include "platform/os/IniFile.h"

namespace velmora::audiometria {

namespace {

constexpr int kLargoNumero = 16;
const QString kPrograma = QStringLiteral("Audiometria.exe");

} // namespace

// These texts are halves of table field names and the list sizes give vecino its grid, so changing
// an entry affects both.
const QStringList kCurvas{QStringLiteral("AD"), QStringLiteral("AI"), QStringLiteral("OD"),
                          QStringLiteral("OI")};
const QStringList kFrecuencias{QStringLiteral("125"),  QStringLiteral("250"),  QStringLiteral("500"),
                               QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("3000"),
                               QStringLiteral("4000"), QStringLiteral("6000"), QStringLiteral("8000")};

QString campoUmbral(int fila, int columna)
{
    // Indexes must lie within the lists, since at() does not tolerate others: row 2, column 3
    // gives "1000OD".
    return kFrecuencias.at(columna) + kCurvas.at(fila);
}

std::pair<int, int> vecino(int fila, int columna, Flecha flecha)
{
    const int filas = int(kCurvas.size());
    const int columnas = int(kFrecuencias.size());
    // Cells are numbered 0 to 35 in reading order: row 1, column 8 is 17, and Right makes it 18,
    // which splits back into row 2, column 0.
    const int posicion = fila * columnas + columna;
    switch (flecha) {
    case Flecha::Derecha: {
        const int siguiente = (posicion + 1) % (filas * columnas);
        return {siguiente / columnas, siguiente % columnas};
    }
    case Flecha::Izquierda:
        // Tested first because -1 / 9 truncates to 0 in C++, which would yield row 0 with column
        // -1.
        if (posicion == 0)
            return {-1, -1};
        return {(posicion - 1) / columnas, (posicion - 1) % columnas};
    case Flecha::Abajo:
        return {(fila + 1) % filas, columna};
    case Flecha::Arriba:
        if (fila == 0)
            return {-1, -1};
        return {fila - 1, columna};
    }
    return {-1, -1};
}

QString siguienteWeber(const QString& valor)
{
    if (valor == QLatin1String("MAYOR"))
        return QStringLiteral("MENOR");
    if (valor == QLatin1String("MENOR"))
        return QStringLiteral("IGUAL");
    return QStringLiteral("MAYOR");
}

QString siguienteRinne(const QString& valor)
{
    return valor == QLatin1String("MAS") ? QStringLiteral("MENOS") : QStringLiteral("MAS");
}

QString numeroAudiometria(const QDate& fecha, const QString& paciente)
{
    // The date takes six characters, so ten are left for the code, and a longer one loses its end.
    return QString(fecha.toString(QStringLiteral("ddMMyy")) + paciente).left(kLargoNumero);
}

QString prepararAudiometria(TDatos& datos, const QString& paciente, const QDate& fecha)
{
    const QString numero = numeroAudiometria(fecha, paciente);
    db::Database& base = *datos.Database1;
    const QString tabla = datos.Audiometrias->definition().name;
    db::Table& consulta = *datos.Consulta;
    db::TransactionGuard transaccion(base, {datos.Consulta});
    // Workstations make audiometries one at a time, so the check below and the row it leads to
    // are never split by another workstation's.
    db::RecordLockGuard unaALaVez(base, tabla, db::RecordLockGuard::kWholeTable,
                                  db::RecordLockGuard::kEspera);
    // Consulta is edited only when it stands on this very consultation; otherwise just the
    // audiometry row is ensured.
    const bool enConsulta = consulta.Active() && !consulta.IsEmpty() &&
                            datos.ConsultaCODIGO_PACIENTE->AsString() == paciente &&
                            datos.ConsultaFECHA->AsDate() == fecha;
    if (enConsulta && datos.ConsultaNUMERO_AUDIOMETRIA->AsString().isEmpty()) {
        consulta.Edit(); // re-reads the row under its lock: another workstation may have numbered it
        if (datos.ConsultaNUMERO_AUDIOMETRIA->AsString().isEmpty()) {
            datos.ConsultaNUMERO_AUDIOMETRIA->setAsString(numero);
            consulta.Post();
        } else {
            consulta.Cancel();
        }
    }
    // Looks for the computed number, so a second call for the same date and patient adds nothing.
    if (!db::rowExists(*datos.Audiometrias, QStringLiteral("NUMERO_AUDIOMETRIA"), numero)) {
        BulkInsert fila(base, datos.Audiometrias->definition(), {QStringLiteral("NUMERO_AUDIOMETRIA")});
        fila.add({numero});
        fila.finish();
    }
    // Committed while unaALaVez is still in scope, so a waiting workstation finds the row already
    // there.
    transaccion.commit();
    base.noteLocalChange();
    // This is the computed number even when the consultation's field kept a different value.
    return numero;
}

bool anotarAudiometria(const QString& carpetaPrograma, const QString& numero, const QString& titulo,
                       QString* error)
{
    os::IniFile ini(rutaSistemaIni(carpetaPrograma));
    // Stopping here keeps a file that could not be read from being saved over with just these two
    // keys.
    if (!ini.load(error))
        return false;
    ini.writeString(QStringLiteral("Sesion"), QStringLiteral("Audiometria"), numero);
    ini.writeString(QStringLiteral("Sesion"), QStringLiteral("PacienteAudiometria"), titulo);
    return ini.save(error);
}

os::StartResult verAudiometria(TDatos& datos, const QString& carpetaPrograma)
{
    db::Table& audiometrias = *datos.Audiometrias;
    db::Field& marca = *datos.AudiometriasDATOS;
    // Kept as a QVariant so that an empty field can be restored as empty, not as false.
    const QVariant antes = marca.Value();
    audiometrias.Edit();
    marca.setAsBoolean(true);
    audiometrias.Post();
    os::StartResult arranque = os::startProgram(carpetaPrograma, kPrograma);
    // The mark says the audiogram program has the record: not so when it never started.
    if (!arranque.ok && antes != marca.Value()) {
        audiometrias.Edit();
        marca.setValue(antes);
        audiometrias.Post();
    }
    return arranque;
}

} // namespace velmora::audiometria
