/*
 * Makes a zip backup of the program's data, optionally burns it to a disc, or restores such a zip,
 * with one window serving both directions. ModoRestaurar, read once in the constructor, decides
 * which path the main button takes. Compressing and restoring run inside the button click, while
 * burning goes on in the background: grabarCD starts it, a one-second timer polls it and
 * finGrabacion closes it. The state shared by these steps is the busy flag, the active writer in
 * m_grabador and the path of the last backup, and ocupar derives the state of the two buttons from
 * the first two.
 */
#include "core/ConCopiaSeguridad.h"

#include "core/Arranque.h"
#include "core/ConMain.h"
#include "core/ConMensajeInformacion.h"
#include "core/DataFolder.h"
#include "core/Datos.h"
#include "platform/cd/DiscWriter.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/IniFile.h"
#include "platform/os/ProgramFolder.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cerrno>

namespace velmora {

namespace {

// Bytes in one data block of a CD. The writer reports sizes in blocks and progress in bytes, so
// both conversions below use this value.
constexpr qint64 kBloqueCD = 2048;

// Turns blocks into KB for the messages: 300 blocks give 300 * 2048 / 1024 = 600.
QString kb(qint64 bloques)
{
    return QString::number(bloques * kBloqueCD / 1024);
}

// Compares resolved paths, so links and relative parts do not matter. Qt returns an empty path for
// a folder that does not exist, and the first test keeps two missing folders from counting as the
// same one.
bool mismaCarpeta(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

TCopiaSeguridad::TCopiaSeguridad(QWidget* parent) : ui::FormBase(QStringLiteral("CopiaSeguridad"), parent)
{
    setObjectName(QStringLiteral("TCopiaSeguridad"));
    setModal(true);
    installExceptionHandler([this](const std::exception& error, QWidget*) { ErrorAplicacion(error); });

    // Kept so that FormClose can put it back, as a file dialog may change the current folder of
    // the process.
    m_carpetaActual = QDir::currentPath();
    os::IniFile ini(rutaSistemaIni(os::programFolder()));
    ini.load();
    // "ERROR" is the default returned when the key is absent, not a path. It is recognised just
    // below and replaced by the data folder under the program.
    m_carpetaDatos =
        ini.readString(QStringLiteral("Sesion"), QStringLiteral("Datos"), QStringLiteral("ERROR"));
    if (m_carpetaDatos == QLatin1String("ERROR"))
        m_carpetaDatos = os::programPath(QStringLiteral("datos"));
    m_restaurar = ModoRestaurar == 1;

    auto* raiz = new QVBoxLayout(this);

    GrupoTipo = new QGroupBox(QStringLiteral(" Tipo de Copia "), this);
    GrupoTipo->setObjectName(QStringLiteral("GrupoTipo"));
    auto* tipo = new QHBoxLayout(GrupoTipo);
    BParcial = new QRadioButton(QStringLiteral("&Parcial"), GrupoTipo);
    BParcial->setObjectName(QStringLiteral("BParcial"));
    BCompleta = new QRadioButton(QStringLiteral("&Completa"), GrupoTipo);
    BCompleta->setObjectName(QStringLiteral("BCompleta"));
    BCompleta->setChecked(true);
    tipo->addWidget(BParcial);
    tipo->addWidget(BCompleta);
    raiz->addWidget(GrupoTipo);

    GrupoCD = new QGroupBox(QStringLiteral(" Grabación en CD "), this);
    GrupoCD->setObjectName(QStringLiteral("GrupoCD"));
    auto* cdLayout = new QVBoxLayout(GrupoCD);
    auto* marcas = new QHBoxLayout;
    B1 = new QCheckBox(QStringLiteral("Grabar en CD"), GrupoCD);
    B1->setObjectName(QStringLiteral("B1"));
    B2 = new QCheckBox(QStringLiteral("Finalizar CD"), GrupoCD);
    B2->setObjectName(QStringLiteral("B2"));
    B3 = new QCheckBox(QStringLiteral("Borrar Copia de Disco Duro"), GrupoCD);
    B3->setObjectName(QStringLiteral("B3"));
    marcas->addWidget(B1);
    marcas->addWidget(B2);
    marcas->addWidget(B3);
    cdLayout->addLayout(marcas);
    cbDrives = new QComboBox(GrupoCD);
    cbDrives->setObjectName(QStringLiteral("cbDrives"));
    cdLayout->addWidget(cbDrives);
    raiz->addWidget(GrupoCD);

    LCDEstado = new QLabel(this);
    LCDEstado->setObjectName(QStringLiteral("LCDEstado"));
    LCDEstado->setAlignment(Qt::AlignCenter);
    LCDEstado->setMinimumHeight(28);
    LCDEstado->setStyleSheet(QStringLiteral("QLabel { background: black; color: #00ff40; font-family: "
                                            "monospace; font-weight: bold; padding: 4px; }"));
    raiz->addWidget(LCDEstado);
    Progreso = new QProgressBar(this);
    Progreso->setObjectName(QStringLiteral("Progreso"));
    Progreso->setTextVisible(false);
    // A range of 0 to 0 would make Qt show a moving busy bar, so the idle bar uses 0 to 1.
    Progreso->setRange(0, 1);
    Progreso->setValue(0);
    raiz->addWidget(Progreso);
    ProgresoCD = new QProgressBar(this);
    ProgresoCD->setObjectName(QStringLiteral("ProgresoCD"));
    ProgresoCD->hide();
    raiz->addWidget(ProgresoCD);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setMaximumHeight(90);
    Memo1->hide();
    raiz->addWidget(Memo1);

    auto* botones = new QHBoxLayout;
    BitBtn1 = new ui::FunctionKeyButton(QStringLiteral("&Copiar"), QKeySequence(Qt::Key_F5), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new ui::FunctionKeyButton(QStringLiteral("Salir"), QKeySequence(Qt::Key_Escape), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    botones->addWidget(BitBtn1);
    botones->addStretch();
    botones->addWidget(BitBtn2);
    raiz->addLayout(botones);

    Timer1 = new QTimer(this);
    // Milliseconds. The timer is left stopped here; grabarCD starts it once a burn is under way.
    Timer1->setInterval(1000);

    using ui::InformationMode;
    InformationMode::setDescription(
        BitBtn1,
        QStringLiteral("Pulse este botón para comenzar la copia de seguridad. Previamente se le pedirá que "
                       "introduzca la ruta y el nombre. Tecla de función F5"));
    InformationMode::setDescription(
        BParcial,
        QStringLiteral("Marque esta opción para hacer la copia de las bases de datos maestras del programa "
                       ": doctores, pacientes, ...."));
    InformationMode::setDescription(
        BCompleta,
        QStringLiteral("Marque esta opción para hacer la copia de todas las bases de datos del programa."));
    InformationMode::setDescription(
        B1, QStringLiteral(
                "Marque esta opción para realizar la copia directamente en un CD. ¡¡ ES IMPRESCINDIBLE "
                "DISPONER DE UNA GRABADORA DE CD !!."));
    InformationMode::setDescription(
        B2,
        QStringLiteral("Marque esta opción para finalizar el CD. Si la marca NO podrá volver a grabar otras "
                       "copias o ficheros en dicho CD."));
    InformationMode::setDescription(
        B3, QStringLiteral("Marque esta opción para borrar la copia del disco duro una vez grabado el CD."));
    InformationMode::setDescription(
        BitBtn2,
        QStringLiteral(
            "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC"));

    connect(BitBtn1, &QPushButton::clicked, this, ui::guarded([this] { BitBtn1Click(); }));
    connect(BitBtn2, &QPushButton::clicked, this, ui::guarded([this] { BitBtn2Click(); }));
    // Uses clicked, which setChecked does not emit, so B1Click can flip the box back without
    // calling itself.
    connect(B1, &QCheckBox::clicked, this, ui::guarded([this] { B1Click(); }));
    connect(Timer1, &QTimer::timeout, this, ui::guarded([this] { Timer1Timer(); }));

    if (m_restaurar) {
        // The backup options are built in both modes and merely hidden here, so their pointers
        // stay valid for the code below.
        GrupoTipo->hide();
        GrupoCD->hide();
        setWindowTitle(QStringLiteral("Restaurar Copia de Seguridad"));
        BitBtn1->setText(QStringLiteral("&Restaurar"));
        setProperty("helpTopic", 71);
    } else {
        setWindowTitle(QStringLiteral("Hacer Copia de Seguridad"));
        setProperty("helpTopic", 70);
    }
    // These depend on "Grabar en CD", which starts unticked; B1Click enables them.
    B2->setEnabled(false);
    B3->setEnabled(false);
    cbDrives->setEnabled(false);
    setMinimumWidth(520);
}

TCopiaSeguridad::~TCopiaSeguridad() = default;

// The drives are looked up when the window is first shown, not when it is built, and not at all
// for a restore.
void TCopiaSeguridad::showEvent(QShowEvent* event)
{
    ui::FormBase::showEvent(event);
    if (m_unidadesCargadas || m_restaurar)
        return;
    // Set before the attempt, so a failed start of the disc support is not repeated each time the
    // window is shown again.
    m_unidadesCargadas = true;
    if (!cd::initialise())
        return;
    // The list shows the description and carries the address as data, which grabarCD reads back to
    // open the drive.
    for (const cd::Drive& unidad : cd::drives())
        cbDrives->addItem(unidad.description, unidad.address);
    if (cbDrives->count() > 0)
        cbDrives->setCurrentIndex(0);
}

void TCopiaSeguridad::B1Click()
{
    if (ui::InformationMode::intercept(B1)) {
        // In information mode the click was just a request for help, but Qt has already toggled
        // the box, so the change is undone.
        B1->setChecked(!B1->isChecked());
        return;
    }
    const bool grabar = B1->isChecked();
    B2->setEnabled(grabar);
    B3->setEnabled(grabar);
    cbDrives->setEnabled(grabar);
}

// A click is dropped when it asks for help or when work is in progress, since compression lets
// events be processed and a second run must not begin inside the first.
void TCopiaSeguridad::BitBtn1Click()
{
    if (ui::InformationMode::intercept(BitBtn1) || ocupada())
        return;
    if (m_restaurar)
        restaurar();
    else
        hacerCopia();
}

void TCopiaSeguridad::BitBtn2Click()
{
    if (ui::InformationMode::intercept(BitBtn2))
        return;
    close();
}

void TCopiaSeguridad::FormClose()
{
    QDir::setCurrent(m_carpetaActual);
}

void TCopiaSeguridad::ocupar(bool ocupada)
{
    m_ocupada = ocupada;
    // A burn keeps both buttons off even after the busy flag is cleared. With ocupada false and a
    // writer in m_grabador, the result is still disabled, which is why finGrabacion empties
    // m_grabador before it calls this.
    BitBtn1->setEnabled(!ocupada && !m_grabador);
    BitBtn2->setEnabled(!ocupada && !m_grabador);
}

void TCopiaSeguridad::ponerEstado(const QString& texto)
{
    LCDEstado->setText(texto);
    // Painted at once, because the work that follows may hold the thread before the event loop
    // gets a chance to draw.
    LCDEstado->repaint();
}

void TCopiaSeguridad::log(const QString& texto)
{
    Memo1->appendPlainText(texto);
}

// Called during compression with the entry number, its size and the fraction done. A change of
// number restarts the bar.
void TCopiaSeguridad::avanceZip(int entrada, qint64 tamano, double hecho)
{
    if (entrada != m_entrada) {
        // A new file: a small one fills the bar at once, a larger one counts 32 KiB steps.
        m_entrada = entrada;
        // A file of 1 MiB gives 1048576 / 32768 = 32 steps, so with half of it done the bar stands
        // at 16. A file under 65536 bytes has a single step. The cap keeps the result within an
        // int for huge files.
        const int rango = tamano < 65536 ? 1 : static_cast<int>(std::min<qint64>(tamano / 32768, 1 << 30));
        Progreso->setRange(0, rango);
        Progreso->setValue(0);
    }
    Progreso->setValue(static_cast<int>(hecho * Progreso->maximum()));
    // Lets the window repaint during the long call, while clicks and keys are held back so they
    // cannot start anything in the middle of it.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Asks for a name, writes the archive, and just then removes the expired ones and goes on to the
// burn if it was requested. An empty name means the dialog was cancelled, and nothing has been
// touched by then.
void TCopiaSeguridad::hacerCopia()
{
    const QString carpeta = copia::carpetaCopias();
    const copia::Tipo tipo = BParcial->isChecked() ? copia::Tipo::Parcial : copia::Tipo::Completa;
    const QString propuesto = QDir(carpeta).filePath(copia::nombrePropuesto(tipo, QDate::currentDate()));
    const QString elegido = ui::DialogRunner::saveFileName(
        this, QStringLiteral(" Seleccione ruta de copia y escriba el nombre del fichero "), propuesto,
        QStringLiteral("*.zip (*.zip)"));
    if (elegido.isEmpty())
        return;
    const QString archivo = elegido + QStringLiteral(".zip");
    const QDate hoy = QDate::currentDate();
    // Our archives as they stand before this backup; the old ones go once it is written.
    const QStringList listadas = copia::copiasEnCarpeta(QFileInfo(archivo).absolutePath());

    copia::Origen origen{m_carpetaDatos, Datos->Database1, {}};
    const QString datosLocales = os::programPath(QStringLiteral("Datos"));
    // The local store file is added just when the data folder is the one beside the program; with
    // the data elsewhere, ficheroLocal stays empty.
    if (mismaCarpeta(m_carpetaDatos, datosLocales))
        origen.ficheroLocal = QDir(datosLocales).filePath(QString::fromLatin1(kLocalStoreFile));

    ponerEstado(QStringLiteral("Comprimiendo ficheros"));
    ocupar(true);
    // No entry has this number, so the first one is taken as new and sets the range of the bar.
    m_entrada = -1;
    try {
        copia::hacerCopia(origen, tipo, archivo, [this](int entrada, qint64 tamano, double hecho) {
            avanceZip(entrada, tamano, hecho);
        });
    } catch (...) {
        // Whatever the failure, the bar, the buttons and the status line go back to idle before
        // the error reaches the window's handler. The old backups have not been touched at this
        // point.
        Progreso->setValue(0);
        ocupar(false);
        ponerEstado(QString());
        throw;
    }
    Progreso->setValue(0);
    ocupar(false);
    // Remembered for finGrabacion, which runs much later and may have to delete this file.
    m_ultimaCopia = archivo;
    for (const QString& vieja : copia::copiasCaducadas(listadas, hoy))
        if (QFileInfo(vieja).absoluteFilePath() != QFileInfo(archivo).absoluteFilePath())
            QFile::remove(vieja);
    ponerEstado(QStringLiteral("Copia Finalizada"));
    if (B1->isChecked())
        grabarCD(archivo);
}

// Prepares the drive and starts the burn, then returns while it is still running. Each check
// before start ends the method on failure and leaves its text on the screen, and the zip on the
// hard disk is kept.
void TCopiaSeguridad::grabarCD(const QString& archivo)
{
    ProgresoCD->show();
    Progreso->hide();
    Memo1->clear();
    Memo1->show();
    QString porque;
    // Empty when no drive was found, as the list then has no current item.
    const QString unidad = cbDrives->currentData().toString();
    if (!cd::initialise(&porque) || unidad.isEmpty()) {
        log(QStringLiteral("Error inicializando GRABADORA CD"));
        return;
    }
    std::unique_ptr<cd::DiscWriter> grabador;
    // Begins as the unfavourable value, so nothing but an explicit Ready from prepare lets the
    // burn go on.
    cd::DiscWriter::Preparation preparada = cd::DiscWriter::Preparation::NotWritable;
    try {
        grabador = std::make_unique<cd::DiscWriter>(unidad);
        preparada = grabador->prepare(archivo, B2->isChecked());
    } catch (const cd::ECdError& e) {
        log(e.message());
        ponerEstado(QStringLiteral("ERROR EN GRABACION DE CD"));
        return;
    }
    if (preparada != cd::DiscWriter::Preparation::Ready) {
        ponerEstado(QStringLiteral("ERROR EN GRABACION DE CD"));
        return;
    }
    if (!grabador->fits()) {
        log(QStringLiteral("INSUFICIENTE ESPACIO EN CD. REQUERIDO ") + kb(grabador->requiredBlocks()) +
            QStringLiteral("KB ,  DISPONIBLE ") + kb(grabador->freeBlocks()) + QStringLiteral("KB"));
        ponerEstado(QStringLiteral("ERROR EN GRABACION DE CD"));
        return;
    }
    log(QStringLiteral("GRABANDO CD. POR FAVOR ESPERE"));
    // Counted in blocks, the unit Timer1Timer converts the written bytes to.
    ProgresoCD->setRange(0, static_cast<int>(grabador->requiredBlocks()));
    ProgresoCD->setValue(0);
    try {
        grabador->start();
    } catch (const cd::ECdError& e) {
        log(e.message());
        ponerEstado(QStringLiteral("LA GRABACION CONTIENE ERRORES"));
        verProgresoZip();
        return;
    }
    // The writer moves into the member because it must outlive this method. This has to come
    // before ocupar, which sees the member filled and disables both buttons for the length of the
    // burn.
    m_grabador = std::move(grabador);
    ocupar(false);
    Timer1->start();
}

void TCopiaSeguridad::Timer1Timer()
{
    // Without a writer there is nothing to poll, so the timer stops itself.
    if (!m_grabador) {
        Timer1->stop();
        return;
    }
    const cd::DiscWriter::Status estado = m_grabador->poll();
    // Bytes become blocks: 1048576 written bytes are 512 blocks. The cap holds the bar at its end
    // if more is written than was required.
    ProgresoCD->setValue(
        static_cast<int>(std::min<qint64>(estado.bytesWritten / kBloqueCD, ProgresoCD->maximum())));
    // The timer comes here every second while the disc is closing, so the text already in Memo1 is
    // searched to log the notice once.
    if (estado.closing && B2->isChecked() &&
        !Memo1->toPlainText().contains(QStringLiteral("FINALIZANDO SESION")))
        log(QStringLiteral("FINALIZANDO SESION. POR FAVOR ESPERE"));
    if (!estado.busy)
        finGrabacion();
}

void TCopiaSeguridad::finGrabacion()
{
    Timer1->stop();
    // The writing has ended when the drive is idle; only then does its outcome count.
    const bool bien = m_grabador->wroteWell();
    const QString mensajes = m_grabador->lastMessages();
    m_grabador.reset();
    if (!bien) {
        if (!mensajes.isEmpty())
            log(mensajes);
        ponerEstado(QStringLiteral("LA GRABACION CONTIENE ERRORES"));
    } else {
        ponerEstado(QStringLiteral("CD GRABADO CON EXITO"));
        // The copy on the hard disk is deleted just after a good burn; after a failed one it
        // remains the backup.
        if (B3->isChecked())
            QFile::remove(m_ultimaCopia);
    }
    verProgresoZip();
    ocupar(false);
}

// Brings back the bar used for compression and hides the controls of the burn, ready for the next
// operation.
void TCopiaSeguridad::verProgresoZip()
{
    Progreso->show();
    ProgresoCD->hide();
    Memo1->hide();
}

// Replaces the current data with that of a chosen archive. The window check comes first, before
// any file is asked for.
void TCopiaSeguridad::restaurar()
{
    // A window open on a record would keep writing what it holds into the restored data, where
    // its record may be another one or none: the restore waits until every window is closed.
    if (Main && !Main->areaHijas()->subWindowList().isEmpty()) {
        MensajeInformacion->PonerMensaje(21);
        MensajeInformacion->MemoDetalles->appendPlainText(
            QStringLiteral("  Cierre todas las pantallas (ventanas) del programa antes de restaurar la "
                           "copia de seguridad."));
        MensajeInformacion->ShowModal();
        return;
    }
    const QString carpeta = copia::carpetaCopias();
    const QString archivo = ui::DialogRunner::openFileName(
        this, QStringLiteral(" Seleccione ruta de origen y el nombre del fichero"), carpeta,
        QStringLiteral("*.zip (*.zip)"));
    if (archivo.isEmpty())
        return;
    ponerEstado(QStringLiteral("Restaurando ficheros"));
    ocupar(true);
    // The local database is null unless the data folder is the program's own, the same rule
    // hacerCopia uses for the local file, so both directions cover the same parts.
    copia::Destino destino{m_carpetaDatos, Datos->Database1, nullptr};
    if (mismaCarpeta(m_carpetaDatos, os::programPath(QStringLiteral("Datos"))))
        destino.local = Datos->Database2;
    try {
        // A restore error is explained here with its own message in the details box. Other
        // exceptions are passed on to the window's handler. Either way the buttons are enabled
        // again first, or the window could not be left.
        copia::restaurarCopia(destino, archivo);
    } catch (const copia::ERestauracion& e) {
        ocupar(false);
        ponerEstado(QString());
        MensajeInformacion->PonerMensaje(21);
        MensajeInformacion->MemoDetalles->appendPlainText(QStringLiteral("  ") + e.message());
        MensajeInformacion->ShowModal();
        return;
    } catch (...) {
        ocupar(false);
        ponerEstado(QString());
        throw;
    }
    ocupar(false);
    ponerEstado(QStringLiteral("Fin de Restauracion"));
}

// Receives what the other methods let through. The cast gives null for exceptions that are not
// from the database layer, and those go to the default display.
void TCopiaSeguridad::ErrorAplicacion(const std::exception& error)
{
    // A missing or read-only target is a drive that is not ready.
    const auto* escritura = dynamic_cast<const db::Exception*>(&error);
    // The cause is recognised by searching the message text, so these comparisons depend on how
    // os::fileErrorCause words EROFS and ENOENT.
    if (escritura && (escritura->message().contains(QStringLiteral("I/O error 21")) ||
                      escritura->message().contains(os::fileErrorCause(EROFS)) ||
                      escritura->message().contains(os::fileErrorCause(ENOENT)))) {
        MensajeInformacion->PonerMensaje(24);
        MensajeInformacion->ShowModal();
        return;
    }
    ui::ApplicationErrors::showDefault(error);
}

} // namespace velmora
