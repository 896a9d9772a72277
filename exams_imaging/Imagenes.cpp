/*
 * Keeps the pictures of patients and of the catalogue, the markers placed on them and the geometry
 * of the masks. The current consultation supplies an exploration key, created when first needed; a
 * marker belongs to a picture through that key, the picture number and the SI/NO origin, and a
 * mask is a marker with a reserved text. The tables are shared through TDatos, so functions that
 * change an index, range or filter hold a CursorState meanwhile. Changes to an existing marker or
 * catalogue picture first lock its row and compare it with what the caller saw.
 */
#include "exams_imaging/Imagenes.h"

#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/Globales.h"
#include "core/TableDefinitions.h"
#include "platform/db/CursorState.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/image/Picture.h"
#include "platform/ui/TCopyFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <cmath>

namespace velmora {

QString DescripcionImagen;

namespace {

const QString kIndiceImagen = QStringLiteral("INDICE_IMAGEN");

db::Table& tablaImagenes(TDatos& datos, OrigenImagen origen)
{
    return origen == OrigenImagen::Paciente ? *datos.Imagenes2 : *datos.Imagenes;
}

// The last number of the patient's pictures (or of the catalogue) plus one; 1 when there is none.
int siguienteNumero(TDatos& datos, OrigenImagen origen, const QString& paciente)
{
    db::Database& base = *datos.Database1;
    QVariantList valores;
    const QVariant mayor =
        origen == OrigenImagen::Paciente
            ? base.scalar(QStringLiteral("SELECT MAX(NUMERO_IMAGEN) FROM Imagenes2 WHERE ") +
                              base.indexedEquals(QStringLiteral("CODIGO_PACIENTE"), db::FieldType::String,
                                                 paciente, valores),
                          valores)
            : base.scalar(QStringLiteral("SELECT MAX(NUMERO_IMAGEN) FROM Imagenes"));
    // The maximum is read without a lock, so two workstations can get the same number;
    // cargarImagen covers that with CodigoNuevoSinDuplicados, which calls this function again.
    return mayor.isNull() ? 1 : mayor.toInt() + 1;
}

// A name cut to `largo` characters by shortening the part before its extension.
QString ajustarNombre(const QString& base, const QString& extension, int largo)
{
    // With a width of 10, "radiografia" and ".jpg" leave 10 - 4 = 6 characters, giving
    // "radiog.jpg". When the extension alone fills the width, the joined name is simply cut.
    const int sitio = largo - int(extension.size());
    if (sitio <= 0)
        return QString(base + extension).left(largo);
    return base.left(sitio).trimmed() + extension;
}

} // namespace

QString dePaciente(OrigenImagen origen)
{
    // These values are stored in DE_PACIENTE and also stand as literals in the mask query and in
    // the filter of borrarImagenGenerica, so the three places must agree.
    return origen == OrigenImagen::Paciente ? QStringLiteral("SI") : QStringLiteral("NO");
}

// ---- exploration key ------------------------------------------------------------------------

QString claveExploracion(const QDate& fecha, const QString& paciente)
{
    // For 5 March 2024 and patient "1234" the key is "0503241234", cut to the column's width. The
    // same patient and day give the same key.
    return QString(fecha.toString(QStringLiteral("ddMMyy")) + paciente)
        .left(fieldSize(QStringLiteral("Consulta"), QStringLiteral("NUMERO_EXPLORACION")));
}

QString asegurarClaveExploracion(TDatos& datos)
{
    db::Table& consulta = *datos.Consulta;
    if (!consulta.Active() || consulta.IsEmpty())
        return {};
    // An existing key is returned without taking the row's lock, which is the usual case once a
    // consultation has been used here.
    if (const QString clave = datos.ConsultaNUMERO_EXPLORACION->AsString(); !clave.isEmpty())
        return clave;
    // The edit reads the row again under its lock: another workstation may have given the key.
    consulta.Edit();
    QString clave = datos.ConsultaNUMERO_EXPLORACION->AsString();
    if (!clave.isEmpty()) {
        // The key found under the lock wins; cancelling ends the edit without writing, so markers
        // already stored under that key keep their consultation.
        consulta.Cancel();
        return clave;
    }
    clave = claveExploracion(datos.ConsultaFECHA->AsDate(), datos.ConsultaCODIGO_PACIENTE->AsString());
    try {
        datos.ConsultaNUMERO_EXPLORACION->setAsString(clave);
        consulta.Post();
    } catch (...) {
        // A failed Post can leave the table in edit state. The shared table must not stay that way
        // for the next user, so the edit is dropped before the error goes on.
        if (consulta.State() != db::DataSetState::Browse)
            consulta.Cancel();
        throw;
    }
    return clave;
}

ConsultaExploracion consultaExploracion(TDatos& datos)
{
    // Comes first because it may write the key; patient and date are then read from the same
    // current row. An empty key means there is no current consultation, and an empty result is
    // returned.
    const QString clave = asegurarClaveExploracion(datos);
    if (clave.isEmpty())
        return {};
    return {datos.ConsultaCODIGO_PACIENTE->AsString(), datos.ConsultaFECHA->AsDate(), clave};
}

ConsultaExploracionCerrada::ConsultaExploracionCerrada()
    : db::EDatabaseError(QStringLiteral("La Consulta ya está Cerrada"), QStringLiteral("Consulta"))
{
}

void retenerConsultaExploracion(TDatos& datos, const ConsultaExploracion& consulta)
{
    db::Database& base = *datos.Database1;
    const QString tabla = datos.Consulta->TableName();
    // On PostgreSQL the FOR SHARE lock below lasts until the transaction ends. Outside a
    // transaction it would be gone at once, and the consultation could be closed before the caller
    // writes its markers.
    if (!base.InTransaction())
        throw db::EDatabaseError(QStringLiteral("La consulta solo se comprueba dentro de una transacción."),
                                 tabla);
    // One after the other: each appends its values in the order of its text.
    QVariantList valores;
    QString donde = base.indexedEquals(QStringLiteral("CODIGO_PACIENTE"), db::FieldType::String,
                                       consulta.paciente, valores);
    donde += QStringLiteral(" AND ") +
             base.indexedEquals(QStringLiteral("FECHA"), db::FieldType::Date, consulta.fecha, valores);
    // Read through SQL: the shared cursor stays where the windows left it.
    QSqlQuery fila = base.exec(
        QStringLiteral("SELECT USUARIO, NUMERO_EXPLORACION FROM %1 WHERE %2%3")
            .arg(base.identifier(tabla), donde,
                 base.engine() == db::Engine::PostgreSQL ? QStringLiteral(" FOR SHARE") : QString()),
        valores, tabla);
    const bool hallada = fila.next();
    const QString cerrador = hallada ? fila.value(0).toString().trimmed() : QString();
    const QString clave = hallada ? fila.value(1).toString() : QString();
    fila.finish();
    // A row that now holds another key is treated like a deleted one: markers written with the
    // caller's key would not belong to this consultation.
    if (!hallada || clave != consulta.clave)
        throw db::EDBEngineError::recordDeleted(tabla);
    // The user the consultations are compared with: USUARIO of the user's AuxAgendaConsulta row
    // (the logged-in user's name while that row is missing). The user who closed it may still
    // place markers.
    QString usuario = UsuarioActual;
    if (db::Table& aux = *datos.AuxAgendaConsulta; aux.Active() && !aux.IsEmpty()) {
        if (const QString suyo = datos.AuxAgendaConsultaUSUARIO->AsString(); !suyo.isEmpty())
            usuario = suyo;
    }
    // An empty USUARIO passes as not closed. Both names are compared without surrounding blanks,
    // so padding in a stored value does not lock out the user who closed it.
    if (!cerrador.isEmpty() && cerrador != usuario.trimmed())
        throw ConsultaExploracionCerrada();
}

// ---- marker options -------------------------------------------------------------------------

QColor ColorIndicativo(int n)
{
    // Number 1 has no case of its own: it gets the default red, as does any number outside 2 to 9.
    // Numbers above 9 do not start the colours again.
    switch (n) {
    case 2:
        return QColor(0, 128, 0);
    case 3:
        return QColor(0, 0, 128);
    case 4:
        return QColor(128, 0, 128);
    case 5:
        return QColor(0, 128, 128);
    case 6:
        return QColor(0, 255, 0);
    case 7:
        return QColor(255, 255, 0);
    case 8:
        return QColor(255, 0, 255);
    case 9:
        return QColor(0, 0, 255);
    default:
        return QColor(255, 0, 0);
    }
}

OpcionesIndicativos leerIndicativos(TDatos& datos)
{
    db::OpenedForScope indicativos(*datos.Indicativos);
    indicativos->First();
    // The options are a single row, the first of the table. Until one has been saved, the default
    // values of OpcionesIndicativos apply.
    if (indicativos->IsEmpty())
        return {};
    return {datos.IndicativosVARIOS_COLORES->AsBoolean(), datos.IndicativosCIRCULO->AsBoolean()};
}

void guardarIndicativos(TDatos& datos, const OpcionesIndicativos& opciones)
{
    db::OpenedForScope indicativos(*datos.Indicativos);
    db::TransactionGuard transaccion(*datos.Database1, {datos.Indicativos});
    // The lock of no row: the whole table, while this transaction decides whether to create it.
    db::RecordLockGuard tabla(*datos.Database1, indicativos->TableName(), db::RecordLockGuard::kWholeTable,
                              db::RecordLockGuard::kEspera);
    // Read again now that the table is locked: a row that another workstation has just created is
    // then found and edited, where stale data would lead to a second options row.
    indicativos->Refresh();
    indicativos->First();
    if (indicativos->IsEmpty())
        indicativos->Append();
    else
        indicativos->Edit();
    datos.IndicativosVARIOS_COLORES->setAsBoolean(opciones.variosColores);
    datos.IndicativosCIRCULO->setAsBoolean(opciones.circulo);
    indicativos->Post();
    transaccion.commit();
}

// ---- markers --------------------------------------------------------------------------------

QList<Indicativo> indicativosDeImagen(TDatos& datos, const QString& clave, int numero, OrigenImagen origen)
{
    db::OpenedForScope exploraciones(*datos.Exploraciones);
    const db::CursorState estado(*exploraciones);
    exploraciones->setIndexName(kIndiceImagen);
    // Both bounds are equal, so only exact matches of key, number and origin come in. The origin
    // is needed because patients' pictures and the catalogue are numbered separately: picture 3
    // can exist in both.
    exploraciones->SetRange({clave, numero, dePaciente(origen)}, {clave, numero, dePaciente(origen)});
    QList<Indicativo> lista;
    // Each entry keeps its row id together with key, number, origin and position; editarIndicativo
    // needs all of them to recognise the marker later.
    for (exploraciones->First(); !exploraciones->Eof(); exploraciones->Next())
        lista.push_back({exploraciones->currentRowId(),
                         QPoint(datos.ExploracionesX->AsInteger(), datos.ExploracionesY->AsInteger()),
                         datos.ExploracionesTEXTO->AsString(), clave, numero, origen});
    return lista;
}

Indicativo anadirIndicativo(TDatos& datos, const QString& clave, int numero, OrigenImagen origen,
                            const QPoint& posicion, const QString& texto)
{
    db::OpenedForScope exploraciones(*datos.Exploraciones);
    exploraciones->Append();
    try {
        datos.ExploracionesNUMERO_EXPLORACION->setAsString(clave);
        datos.ExploracionesNUMERO_IMAGEN->setAsInteger(numero);
        datos.ExploracionesDE_PACIENTE->setAsString(dePaciente(origen));
        datos.ExploracionesX->setAsInteger(posicion.x());
        datos.ExploracionesY->setAsInteger(posicion.y());
        // Cut to the column's width beforehand, so a long text is shortened and does not make the
        // Post fail.
        datos.ExploracionesTEXTO->setAsString(
            texto.left(fieldSize(QStringLiteral("Exploraciones"), QStringLiteral("TEXTO"))));
        exploraciones->Post();
    } catch (...) {
        if (exploraciones->State() != db::DataSetState::Browse)
            exploraciones->Cancel();
        throw;
    }
    // Built after the Post, when the row has its id. The text is taken from the field, so the
    // caller holds the shortened text that was stored and not the one typed.
    return {
        exploraciones->currentRowId(), posicion, datos.ExploracionesTEXTO->AsString(), clave, numero, origen};
}

bool irAFila(db::Table& tabla, qint64 fila)
{
    // Only the error for a deleted record becomes false, an expected case when several
    // workstations work at once. Any other engine error reaches the caller.
    try {
        tabla.GotoBookmark({fila});
        return true;
    } catch (const db::EDBEngineError& error) {
        if (db::isRecordDeleted(error))
            return false;
        throw;
    }
}

namespace {

// Puts the whole of Exploraciones on `indicativo`'s row and starts editing it, which takes its
// record lock and reads it again under it; false, nothing held, when that row is gone or is no
// longer the marker (a row another marker was given the number of).
bool editarIndicativo(TDatos& datos, db::Table& exploraciones, const Indicativo& indicativo)
{
    // A range or filter left on the shared table could hide the row. Because both are dropped and
    // the cursor moves, the caller must hold a CursorState, as borrarIndicativo and
    // cambiarTextoIndicativo do.
    exploraciones.CancelRange();
    exploraciones.setFiltered(false);
    if (!irAFila(exploraciones, indicativo.fila))
        return false;
    try {
        // The row can still vanish between the positioning and the lock, so the deleted case is
        // handled here a second time.
        exploraciones.Edit();
    } catch (const db::EDBEngineError& error) {
        if (db::isRecordDeleted(error))
            return false;
        throw;
    }
    // TEXTO is left out of the comparison on purpose of identity: a marker whose text was changed
    // elsewhere in the meantime still counts as the same one and can be edited or deleted.
    const bool suyo = datos.ExploracionesNUMERO_EXPLORACION->AsString() == indicativo.clave &&
                      datos.ExploracionesNUMERO_IMAGEN->AsInteger() == indicativo.numero &&
                      datos.ExploracionesDE_PACIENTE->AsString() == dePaciente(indicativo.origen) &&
                      datos.ExploracionesX->AsInteger() == indicativo.posicion.x() &&
                      datos.ExploracionesY->AsInteger() == indicativo.posicion.y();
    if (!suyo)
        exploraciones.Cancel();
    return suyo;
}

} // namespace

void borrarIndicativo(TDatos& datos, const Indicativo& indicativo)
{
    db::OpenedForScope exploraciones(*datos.Exploraciones);
    const db::CursorState estado(*exploraciones);
    // A marker that is already gone needs no deletion, so that case passes silently. On success
    // the row is locked and checked when Delete runs.
    if (editarIndicativo(datos, *exploraciones, indicativo))
        exploraciones->Delete();
}

bool cambiarTextoIndicativo(TDatos& datos, const Indicativo& indicativo, const QString& texto)
{
    db::OpenedForScope exploraciones(*datos.Exploraciones);
    const db::CursorState estado(*exploraciones);
    // False tells the caller that the marker no longer exists and that nothing was written, so the
    // list it shows is out of date.
    if (!editarIndicativo(datos, *exploraciones, indicativo))
        return false;
    try {
        datos.ExploracionesTEXTO->setAsString(
            texto.left(fieldSize(QStringLiteral("Exploraciones"), QStringLiteral("TEXTO"))));
        exploraciones->Post();
    } catch (...) {
        if (exploraciones->State() != db::DataSetState::Browse)
            exploraciones->Cancel();
        throw;
    }
    return true;
}

// ---- pictures -------------------------------------------------------------------------------

QList<ImagenGuardada> imagenesGuardadas(TDatos& datos, OrigenImagen origen, const QString& paciente)
{
    db::Table& tabla = tablaImagenes(datos, origen);
    db::OpenedForScope reclamo(tabla);
    const db::CursorState estado(tabla, db::CursorState::KeepRow);
    tabla.setFiltered(false);
    tabla.setIndexName(origen == OrigenImagen::Paciente ? kIndiceImagen : QStringLiteral("INDICE_NUMERO"));
    // The range fixes the patient alone, the first column of the index, so all of that patient's
    // picture numbers come in. The catalogue has no owner, and a range still set on it would hide
    // rows.
    if (origen == OrigenImagen::Paciente)
        tabla.SetRange({paciente}, {paciente});
    else
        tabla.CancelRange();
    db::Field* numero = tabla.FieldByName(QStringLiteral("NUMERO_IMAGEN"));
    db::Field* nombre = tabla.FieldByName(QStringLiteral("NOMBRE"));
    db::Field* fichero = tabla.FieldByName(QStringLiteral("NOMBRE_IMAGEN"));
    QList<ImagenGuardada> lista;
    for (tabla.First(); !tabla.Eof(); tabla.Next())
        lista.push_back(
            {tabla.currentRowId(), int(numero->AsInteger()), nombre->AsString(), fichero->AsString()});
    return lista;
}

QString rutaImagen(const QString& fichero)
{
    return RutaDatos + QLatin1Char('/') + fichero;
}

QString nombreDesnudo(const QString& ruta)
{
    // Both separators are looked for, whatever the platform: "C:\fotos/a.jpg" gives "a.jpg".
    // Without any separator both searches return -1, and mid(0) keeps the whole name.
    const qsizetype barra = std::max(ruta.lastIndexOf(QLatin1Char('\\')), ruta.lastIndexOf(QLatin1Char('/')));
    return ruta.mid(barra + 1).trimmed();
}

QString descripcionPropuesta(const QString& fichero)
{
    // Cuts at the first dot, so "torax.ap.jpg" proposes "torax". A name without a dot, or one that
    // begins with it, gives an empty proposal.
    const qsizetype punto = fichero.indexOf(QLatin1Char('.'));
    return punto < 0 ? QString() : fichero.left(punto);
}

FicheroReservado::FicheroReservado(const QString& carpeta) : m_carpeta(carpeta) {}

FicheroReservado::~FicheroReservado()
{
    // Runs on early returns and exceptions too, so a claimed file goes away unless it was
    // explicitly kept. The test for an empty name matters because ruta() would then point to the
    // folder itself.
    if (!m_nombre.isEmpty() && !m_conservar)
        QFile::remove(ruta());
}

QString FicheroReservado::ruta() const
{
    return QDir(m_carpeta).filePath(m_nombre);
}

FicheroReservado::Reclamo FicheroReservado::reclamar(const QString& candidato)
{
    QFile fichero(QDir(m_carpeta).filePath(candidato));
    // NewOnly checks and creates in one step, so two workstations cannot both claim the same name.
    // The empty file left behind is the claim itself.
    if (fichero.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        m_nombre = candidato;
        return Reclamo::Hecho;
    }
    // An existing file means that another name may work. If there is none, the folder or the name
    // was refused, and trying further variants would not help.
    return fichero.exists() ? Reclamo::Ocupado : Reclamo::Rechazado;
}

NombreReservado::NombreReservado(const QString& carpeta, const QString& nombre, int largo)
    : FicheroReservado(carpeta)
{
    // The last dot separates the extension here, unlike in descripcionPropuesta. A dot in first
    // place does not count, so ".foto" is all base and has no extension.
    const qsizetype punto = nombre.lastIndexOf(QLatin1Char('.'));
    const QString base = punto > 0 ? nombre.left(punto) : nombre;
    const QString extension = punto > 0 ? nombre.mid(punto) : QString();
    // With a width of 10, "foto.jpg" is tried first and then "fo (2).jpg": the number belongs to
    // the part that is never shortened, so variants stay distinct. If all kIntentos names are
    // taken, the reserved name stays empty.
    for (int n = 1; n <= kIntentos; ++n) {
        const QString candidato =
            n == 1 ? ajustarNombre(base, extension, largo)
                   : ajustarNombre(base, QStringLiteral(" (%1)").arg(n) + extension, largo);
        // Taken: try the next variant; any other refusal ends the search.
        if (reclamar(candidato) != Reclamo::Ocupado)
            return;
    }
}

ImagenCargada cargarImagen(TDatos& datos, OrigenImagen origen, const QString& paciente,
                           const QString& origenFichero, ui::TCopyFile& copia,
                           const std::function<QString(const QString&)>& pedirDescripcion)
{
    ImagenCargada resultado;
    resultado.nombreDesnudo = nombreDesnudo(origenFichero);
    // A file that is no picture this program shows, or one its decoder finds cut short, corrupt
    // or too large, is refused before anything is copied.
    QFile fuente(origenFichero);
    if (!fuente.open(QIODevice::ReadOnly) || !image::decodePicture(fuente.readAll(), kAreaImagen).sound())
        return resultado;
    fuente.close();

    db::Table& tabla = tablaImagenes(datos, origen);
    const QString componente =
        origen == OrigenImagen::Paciente ? QStringLiteral("Imagenes2") : QStringLiteral("Imagenes");
    // Lives until the function returns: each exit before conservar() removes the file again. The
    // name is fitted to NOMBRE_IMAGEN so that the row can hold it in full.
    NombreReservado reserva(RutaDatos, resultado.nombreDesnudo,
                            fieldSize(componente, QStringLiteral("NOMBRE_IMAGEN")));
    if (reserva.nombre().isEmpty())
        return resultado;
    copia.CopyFrom = origenFichero;
    copia.CopyTo = reserva.ruta();
    copia.Execute();
    // The outcome of the copy is read from this shared flag right after Execute. On failure the
    // reservation removes whatever part of the file was written.
    if (!ui::CopiaCompleta)
        return resultado;

    // Proposed from the name chosen, whatever free name the file is kept under.
    const QString propuesta = descripcionPropuesta(resultado.nombreDesnudo).toUpper();
    // Asked before the Append, so no half-entered row is open on the shared table while the user
    // types. An empty answer, or no function to ask with, leads to the proposal.
    QString descripcion = pedirDescripcion ? pedirDescripcion(propuesta) : QString();
    if (descripcion.isEmpty())
        descripcion = propuesta;

    db::OpenedForScope abierta(tabla);
    // A number another workstation took a moment ago passes to the next one.
    const CodigoNuevoSinDuplicados numeracion(tabla, QStringLiteral("NUMERO_IMAGEN"),
                                              [&] { return siguienteNumero(datos, origen, paciente); });
    tabla.Append();
    try {
        tabla.FieldByName(QStringLiteral("NUMERO_IMAGEN"))
            ->setAsInteger(siguienteNumero(datos, origen, paciente));
        tabla.FieldByName(QStringLiteral("NOMBRE_IMAGEN"))->setAsString(reserva.nombre());
        tabla.FieldByName(QStringLiteral("NOMBRE"))
            ->setAsString(descripcion.left(fieldSize(componente, QStringLiteral("NOMBRE"))));
        if (origen == OrigenImagen::Paciente)
            tabla.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->setAsString(paciente);
        tabla.Post();
    } catch (...) {
        if (tabla.State() != db::DataSetState::Browse)
            tabla.Cancel();
        throw;
    }
    // Read back from the row, since the number may have moved on from the one set above if another
    // workstation had taken it.
    resultado.numero = int(tabla.FieldByName(QStringLiteral("NUMERO_IMAGEN"))->AsInteger());
    // Only now does a row refer to the file. Had the Post failed, the exception would have removed
    // the file, leaving no picture on disk without its row.
    reserva.conservar();
    resultado.copiada = true;
    resultado.fichero = reserva.nombre();
    return resultado;
}

bool irAImagen(db::Table& tabla, const ImagenGuardada& imagen)
{
    // The order matters: the fields are those of the wanted row only after the cursor has moved.
    // Number and file name are compared because a row id alone does not prove that it is still the
    // same picture.
    return irAFila(tabla, imagen.fila) &&
           tabla.FieldByName(QStringLiteral("NUMERO_IMAGEN"))->AsInteger() == imagen.numero &&
           tabla.FieldByName(QStringLiteral("NOMBRE_IMAGEN"))->AsString() == imagen.fichero;
}

bool borrarImagenGenerica(TDatos& datos, const ImagenGuardada& imagen)
{
    db::OpenedForScope imagenes(*datos.Imagenes);
    db::OpenedForScope exploraciones(*datos.Exploraciones);
    const db::CursorState estado(*exploraciones);
    // Covers both tables, so the catalogue picture and its markers disappear together or not at
    // all.
    db::TransactionGuard transaccion(*datos.Database1, {datos.Imagenes, datos.Exploraciones});
    // This first look is taken without a lock and can be overtaken by another workstation, which
    // is why number and file are compared again after the Edit.
    if (!irAImagen(*imagenes, imagen))
        return false;
    // The row's lock, and the row read again under it: the picture it holds now is the one checked.
    try {
        imagenes->Edit();
    } catch (const db::EDBEngineError& error) {
        if (db::isRecordDeleted(error))
            return false;
        throw;
    }
    if (datos.ImagenesNUMERO_IMAGEN->AsInteger() != imagen.numero ||
        datos.ImagenesNOMBRE_IMAGEN->AsString() != imagen.fichero)
        return false;
    const qint64 numero = imagen.numero;
    exploraciones->CancelRange();
    exploraciones->setFiltered(false);
    // No exploration key is given, so the markers of all consultations on this catalogue picture
    // are included. The origin 'NO' spares those on patients' pictures with the same number.
    exploraciones->setFilter(QStringLiteral("(NUMERO_IMAGEN=%1)AND(DE_PACIENTE='NO')").arg(numero));
    exploraciones->setFiltered(true);
    borrarFilasVisibles(*exploraciones);
    imagenes->Delete();
    transaccion.commit();
    return true;
}

// ---- masks ----------------------------------------------------------------------------------

QRect areaMascara(const QPoint& posicion, const QSize& tamano)
{
    // Marker positions are screen coordinates that include the margin, while the rectangle is
    // wanted in the picture's own pixels. At a scale of 0.5, a position 40 and 30 beyond the
    // margin becomes pixel (80, 60), and the mask covers twice its screen size each way.
    const double escala = image::fitScale(tamano, kAreaImagen);
    const QPointF desde = QPointF(posicion - QPoint(kMargenImagen, kMargenImagen)) / escala;
    const QPointF hasta = QPointF(posicion - QPoint(kMargenImagen, kMargenImagen) +
                                  QPoint(kTamanoMascara.width(), kTamanoMascara.height())) /
                          escala;
    // Rounds outwards so that partly covered pixels are hidden as well: edges at 10.3 and 20.2
    // give the pixels 10 to 20. The - 1 is there because this QRect constructor takes the last
    // pixel as included.
    const QRect area(QPoint(int(std::floor(desde.x())), int(std::floor(desde.y()))),
                     QPoint(int(std::ceil(hasta.x())) - 1, int(std::ceil(hasta.y())) - 1));
    // A mask may hang over the picture's edge, and only the part inside is returned. One that lies
    // wholly outside gives an empty rectangle.
    return area.intersected(QRect(QPoint(0, 0), tamano));
}

QList<QPoint> mascarasDeImagen(TDatos& datos, const QString& paciente, int numero)
{
    // The masks of the patient's own consultations, reached through the consultation's key: the
    // consultations by the patient's key range, their markers by the markers' index.
    db::Database& base = *datos.Database1;
    QList<QPoint> lista;
    // Takes the masks from all of the patient's consultations, not just the current one, so a mask
    // placed on an earlier date still hides its area. The origin 'SI' leaves out catalogue
    // pictures with the same number, and the text separates masks from ordinary markers.
    base.readCached(
        QStringLiteral("SELECT e.X, e.Y FROM Consulta c JOIN Exploraciones e "
                       "ON e.NUMERO_EXPLORACION = c.NUMERO_EXPLORACION "
                       "WHERE c.CODIGO_PACIENTE = ? AND e.NUMERO_IMAGEN = ? AND e.DE_PACIENTE = 'SI' "
                       "AND e.TEXTO = ? ORDER BY e.%1")
            .arg(QLatin1String(db::kRowIdColumn)),
        {paciente, numero, QString::fromLatin1(kTextoMascara)}, QStringLiteral("Exploraciones"),
        [&](QSqlQuery& fila) { lista.push_back(QPoint(fila.value(0).toInt(), fila.value(1).toInt())); });
    return lista;
}

} // namespace velmora
