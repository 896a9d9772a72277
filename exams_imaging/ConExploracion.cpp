/*
 * Shows a patient's stored pictures and generic ones, lays clickable markers over the chosen
 * picture, and prints it. A click on a list item loads the picture, records it in m_mostrada and
 * builds one FormaIndicativo per stored marker; m_mostrada then decides whether marking and
 * printing are possible. Mouse events on the picture reach eventFilter, which notes the point on
 * press and adds a marker on release. Marker changes go to the tables through cambiarIndicativos
 * first, and the widgets follow only when it returns true. Read-only mode, a global flag cleared
 * on closing, blocks these changes.
 */
#include "exams_imaging/ConExploracion.h"

#include "core/ConMain.h"
#include "core/ConMensajeInformacion.h"
#include "core/ConMensajePregunta.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/PacienteActual.h"
#include "exams_imaging/ConDiagnosticoExploracion.h"
#include "exams_imaging/ConNombreImagen2.h"
#include "exams_imaging/PanelImagen.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/image/Picture.h"
#include "platform/report/Report.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/Balloon.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"
#include "platform/ui/TCopyFile.h"

#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kFormulario = QStringLiteral("Exploracion");
const QString kFiltroImagenes =
    QStringLiteral("bmp (*.bmp);;jpg (*.jpg);;jpeg (*.jpeg);;gif (*.gif);;emf (*.emf);;wmf (*.wmf)");
// Printed pictures are decoded no larger than an A4 page needs at about 200 dots per inch.
constexpr QSize kImagenImpresa(1700, 2300);

const QString kAyudaImagen =
    QStringLiteral("Zona donde se visualiza la imágen seleccionada en una de las listas.");
const QString kAyudaListaE = QStringLiteral(
    "Lista donde aparecen todas las imágenes procedentes de exploraciones realizadas al paciente");
const QString kAyudaListaG = QStringLiteral(
    "Lista donde aparecen todas las exploraciones genéricas metidas en el programa desde Configurar - "
    "Opción \"Configurar Exploraciones\". ");

// Any list other than the patient's counts as generic, so a third list would need its own case
// here.
OrigenImagen origenDe(const QListWidget* lista, const QListWidget* pacientes)
{
    return lista == pacientes ? OrigenImagen::Paciente : OrigenImagen::Generica;
}

// The list items keep the picture they show.
constexpr int kFilaItem = Qt::UserRole;
// Markers are looked up by this number together with the picture's origin, not by the item's
// position in the list.
constexpr int kNumeroItem = Qt::UserRole + 1;
constexpr int kFicheroItem = Qt::UserRole + 2;

void llenarLista(QListWidget* lista, const QList<ImagenGuardada>& imagenes)
{
    // Clearing and refilling would otherwise emit selection signals for half-built contents. The
    // blocker lifts when the function returns.
    const QSignalBlocker bloqueo(lista);
    lista->clear();
    for (const ImagenGuardada& imagen : imagenes) {
        auto* item = new QListWidgetItem(imagen.textoLista(), lista);
        item->setData(kFilaItem, imagen.fila);
        item->setData(kNumeroItem, imagen.numero);
        item->setData(kFicheroItem, imagen.fichero);
    }
}

} // namespace

// ---- markers --------------------------------------------------------------------------------

FormaIndicativo::FormaIndicativo(const Indicativo& indicativo, const QColor& color, bool circulo,
                                 QWidget* parent)
    : QWidget(parent), m_indicativo(indicativo), m_color(color), m_circulo(circulo)
{
    setObjectName(QStringLiteral("Indicativo%1").arg(indicativo.fila));
    setAttribute(Qt::WA_TranslucentBackground);
    // The stored position is the widget's top left corner in the parent's coordinates, not its
    // centre. A mask has its own fixed size; other markers are squares.
    if (indicativo.esMascara())
        setGeometry(QRect(indicativo.posicion, kTamanoMascara));
    else
        setGeometry(indicativo.posicion.x(), indicativo.posicion.y(), kLadoIndicativo, kLadoIndicativo);
    setToolTip(indicativo.esMascara() ? QString() : indicativo.texto);
}

void FormaIndicativo::ponerTexto(const QString& texto)
{
    // The copy inside the widget has to follow the stored text, because the next edit presets its
    // dialog from it.
    m_indicativo.texto = texto;
    setToolTip(texto);
}

void FormaIndicativo::paintEvent(QPaintEvent*)
{
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(Qt::black);
    pintor.setBrush(m_color);
    // The one-pixel outline is centred on its path, so the box is pulled in by half a pixel to
    // keep the line inside the widget. With a side of 20, it runs from 0.5 to 19.5.
    const QRectF caja = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A mask is filled to its full rectangle and ignores the colour and the shape chosen for text
    // markers.
    if (m_indicativo.esMascara())
        pintor.fillRect(rect(), Qt::black);
    else if (m_circulo)
        pintor.drawEllipse(caja);
    else
        pintor.drawRoundedRect(caja, 4, 4);
}

void FormaIndicativo::mouseReleaseEvent(QMouseEvent* event)
{
    // The receiver may remove this marker during the signal. It must use deleteLater, not delete,
    // because this method is still running on the object. Accepting the event keeps the release
    // from passing on to the parent.
    Q_EMIT soltado(this, event->button());
    event->accept();
}

// ---- window ---------------------------------------------------------------------------------

TExploracion::TExploracion(QWidget* parent) : TVentanaFicha(kFormulario, &TDatos::Imagenes2, parent)
{
    setObjectName(QStringLiteral("TExploracion"));
    setWindowTitle(QStringLiteral(" Exploración del paciente "));
    setModal(true);
    installExceptionHandler([](const std::exception& error, QWidget*) { ErrorAplicacion(error); });
    construir();
    // The caption can only be changed once construir has created the button. The edition also
    // changes what the click does, in BotonCatalogoPacienteClick.
    if (activo(EdicionCutora))
        BotonCatalogoPaciente->setText(QStringLiteral("Exportar Imágenes"));

    claimTable(*Datos->Pacientes);
    // The patient is fixed here for the life of the window: the lists and new pictures use this
    // copy, not the row Pacientes stands on later.
    m_paciente = PacienteActual(*Datos);
    const QString nombre =
        Datos->Pacientes->Lookup(QStringLiteral("CODIGO_PACIENTE"), {m_paciente}, QStringLiteral("NOMBRE"))
            .toString();
    const QString apellidos =
        Datos->Pacientes->Lookup(QStringLiteral("CODIGO_PACIENTE"), {m_paciente}, QStringLiteral("APELLIDOS"))
            .toString();
    PanelPaciente->setText(nombre + QLatin1Char(' ') + apellidos + QStringLiteral(". ") +
                           FechaConsultaActiva);

    for (db::Table* tabla : {Datos->Imagenes, Datos->Imagenes2, Datos->Indicativos, Datos->Empresas,
                             Datos->Exploraciones, Datos->Videos})
        claimTable(*tabla);
    // The consultation is read once and checked again before each marker change. With an empty key
    // the window still shows pictures, but loads no markers and accepts none.
    m_consulta = consultaExploracion(*Datos);
    m_opciones = leerIndicativos(*Datos);
    // Must come after m_paciente is set and the tables are claimed, because it fills both lists.
    modoListas();
    if (Datos && FicheroLog == QLatin1String("SI"))
        Datos->AnotarFicheroF(QStringLiteral("Exploracion Consulta"), QStringLiteral("Abrir"));
}

TExploracion::~TExploracion() = default;

void TExploracion::construir()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(8, 6, 8, 6);
    raiz->setSpacing(6);

    PanelPaciente = crearPanelPaciente(this);
    QFont negrita = PanelPaciente->font();
    negrita.setBold(true);
    PanelPaciente->setFont(negrita);
    raiz->addWidget(PanelPaciente);

    auto* centro = new QHBoxLayout;
    PanelExploracion = new PanelImagen(this);
    PanelExploracion->setObjectName(QStringLiteral("PanelExploracion"));
    // The picture's mouse events are handled in eventFilter of this window, so without this no
    // marker could be placed.
    PanelExploracion->Imagen1->installEventFilter(this);
    ui::InformationMode::setDescription(PanelExploracion->Imagen1, kAyudaImagen);
    centro->addWidget(PanelExploracion, 0, Qt::AlignTop);

    auto* listas = new QVBoxLayout;
    const auto lista = [&](const QString& nombre, const QString& titulo, const QString& ayuda) {
        auto* rotulo = new QLabel(titulo, this);
        rotulo->setObjectName(QStringLiteral("Etiqueta") + nombre);
        auto* l = new QListWidget(this);
        l->setObjectName(nombre);
        l->setMinimumWidth(150);
        // The filter brings the list's focus changes to eventFilter, which clears the window when
        // an empty list is entered.
        l->installEventFilter(this);
        ui::InformationMode::setDescription(l, ayuda);
        // Only a mouse click loads a picture; moving through the list with the arrow keys does
        // not.
        connect(l, &QListWidget::itemClicked, this,
                [this](QListWidgetItem* item) { ui::guard([&] { mostrarImagen(item); }); });
        listas->addWidget(rotulo);
        listas->addWidget(l, 1);
        return l;
    };
    ListaImagenesE = lista(QStringLiteral("ListaImagenesE"), QStringLiteral("Específicas"), kAyudaListaE);
    ListaImagenesG = lista(QStringLiteral("ListaImagenesG"), QStringLiteral("Genéricas"), kAyudaListaG);
    centro->addLayout(listas, 1);
    raiz->addLayout(centro, 1);

    // crearOrdenes fills the button members through their addresses, so modoListas must not run
    // before construir. BotonCatalogo is given no action, and F5 may be diverted to BotonVideo by
    // FormKeyDown.
    raiz->addLayout(crearOrdenes(
        {{&BotonCatalogo,
          QStringLiteral("BotonCatalogo"),
          QStringLiteral("Catálogo Imágenes"),
          QKeySequence(Qt::Key_F2),
          {},
          {}},
         {&BotonCatalogoPaciente, QStringLiteral("BotonCatalogoPaciente"),
          QStringLiteral("Captura / Ver Vídeos"), QKeySequence(Qt::Key_F3),
          activo(EdicionCutora)
              ? QString()
              : QStringLiteral(
                    "Botón utilizado para acceder a la pantalla de visualización y captura de vídeo e "
                    "imágenes de éste. La tecla de función asignada es F3"),
          [this] { BotonCatalogoPacienteClick(); }},
         {&BotonNuevaImagen, QStringLiteral("BotonNuevaImagen"), QStringLiteral("Nueva Imagen"),
          QKeySequence(Qt::Key_F5),
          QStringLiteral(
              "Botón utilizado para cargar una imágen nueva como específica del paciente. La tecla de "
              "función asignada es F5"),
          [this] { BotonNuevaImagenClick(); }},
         {&BitBtn2, QStringLiteral("BitBtn2"), QStringLiteral("Imprimir"), QKeySequence(Qt::Key_F7),
          QStringLiteral(
              "Botón que imprime la exploración activa en pantalla. La tecla de función asignada es F7"),
          [this] { BitBtn2Click(); }},
         {&BotonVideo,
          QStringLiteral("BotonVideo"),
          QStringLiteral("Capturar &Vídeo"),
          {},
          {},
          [this] { BotonVideoClick(); }},
         navegacion(
             Paso::Salir,
             QStringLiteral(
                 "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC"))}));

    CopyFile1 = new ui::TCopyFile(this);
    CopyFile1->Progress = true;
    CopyFile1->ShowFileNames = true;
    CopyFile1->TransferTimeDate = true;
}

// ---- lists and modes ------------------------------------------------------------------------

void TExploracion::CargarListasImagenes()
{
    // Generic pictures are asked for without a patient. Refilling leaves the shown picture alone,
    // since m_mostrada holds a copy and not a list item.
    llenarLista(ListaImagenesG, imagenesGuardadas(*Datos, OrigenImagen::Generica));
    llenarLista(ListaImagenesE, imagenesGuardadas(*Datos, OrigenImagen::Paciente, m_paciente));
}

void TExploracion::modoListas()
{
    BotonVideo->hide();
    BitBtn2->setEnabled(true);
    BotonNuevaImagen->show();
    BotonNuevaImagen->setEnabled(true);
    BotonCatalogo->setEnabled(false);
    BotonCatalogoPaciente->setEnabled(true);
    CargarListasImagenes();
    // Has to stay last: the lines above enable buttons that read-only mode must disable again.
    aplicarSoloLectura();
}

void TExploracion::modoImagen()
{
    BotonCatalogo->setEnabled(false);
    BotonCatalogoPaciente->setEnabled(true);
    aplicarSoloLectura();
}

void TExploracion::aplicarSoloLectura()
{
    // This only disables and never enables. BotonVideo is not enabled again elsewhere in this
    // class, so in read-only mode F5 cannot reach the capture command either.
    if (ConsultaSoloLectura) {
        BitBtn2->setEnabled(false);
        BotonNuevaImagen->setEnabled(false);
        BotonVideo->setEnabled(false);
    }
}

void TExploracion::entrarLista(QListWidget* lista)
{
    // Entering a list that has items keeps the current picture, even one from the other list,
    // until an item is clicked.
    if (lista->count() > 0)
        return;
    // An empty list: nothing is shown.
    quitarIndicativos();
    PanelExploracion->limpiar();
    m_mostrada.reset();
}

void TExploracion::mostrarImagen(QListWidgetItem* item)
{
    if (!item)
        return;
    // The old markers and m_mostrada go before loading, so a picture that fails to load cannot be
    // marked or printed under the previous one's identity.
    quitarIndicativos();
    m_mostrada.reset();
    QListWidget* lista = item->listWidget();
    const OrigenImagen origen = origenDe(lista, ListaImagenesE);
    // The description is whatever follows the first dot of the label, later dots included:
    // "4.Mano. Izda" gives "Mano. Izda". The other values come from the item's data.
    const ImagenGuardada imagen{item->data(kFilaItem).toLongLong(), item->data(kNumeroItem).toInt(),
                                item->text().section(QLatin1Char('.'), 1),
                                item->data(kFicheroItem).toString()};
    modoImagen();
    if (!PanelExploracion->cargar(rutaImagen(imagen.fichero))) {
        MensajeInformacion->PonerMensaje(113);
        MensajeInformacion->ShowModal();
        return;
    }
    // Set only after a successful load, and before CargarIndicativos, which returns at once when
    // nothing is shown.
    m_mostrada = Mostrada{origen, imagen};
    CargarIndicativos();
}

// ---- markers --------------------------------------------------------------------------------

QList<FormaIndicativo*> TExploracion::formas() const
{
    // No separate list of markers is kept: being a direct child of the panel is what makes a
    // marker count as shown.
    return PanelExploracion->findChildren<FormaIndicativo*>(QString(), Qt::FindDirectChildrenOnly);
}

void TExploracion::quitarIndicativos()
{
    // formas() returns its own list, so detaching children inside the loop is fine. deleteLater
    // waits for the event loop; setParent(nullptr) takes the marker out of formas() at once.
    for (FormaIndicativo* forma : formas()) {
        forma->hide();
        forma->deleteLater();
        forma->setParent(nullptr);
    }
}

// Only text markers use up a number. For a text, a mask and another text, the texts get numbers 1
// and 2, the mask stays black, and the counter ends at 3. Without variosColores all are black, but
// the counter still advances.
FormaIndicativo* TExploracion::crearForma(const Indicativo& indicativo)
{
    QColor color = Qt::black;
    if (!indicativo.esMascara() && m_opciones.variosColores)
        color = ColorIndicativo(m_numeroIndicativo);
    auto* forma = new FormaIndicativo(indicativo, color, m_opciones.circulo, PanelExploracion);
    connect(forma, &FormaIndicativo::soltado, this, [this](FormaIndicativo* f, Qt::MouseButton boton) {
        ui::guard([&] { IndicativoMouseUp(f, boton); });
    });
    // A child added to a visible parent stays hidden until shown. raise() puts it above the
    // picture and earlier markers.
    forma->show();
    forma->raise();
    if (!indicativo.esMascara())
        ++m_numeroIndicativo;
    return forma;
}

void TExploracion::CargarIndicativos()
{
    // Numbering restarts with each picture and is not closed up on deletion. After deleting the
    // second of three markers the next one gets 4; when the picture is loaded again, the three
    // take 1, 2 and 3.
    m_numeroIndicativo = 1;
    if (!m_mostrada || m_consulta.clave.isEmpty())
        return;
    // The origin is part of the search because a patient's picture and a generic one may carry the
    // same number.
    for (const Indicativo& indicativo :
         indicativosDeImagen(*Datos, m_consulta.clave, m_mostrada->imagen.numero, m_mostrada->origen))
        crearForma(indicativo);
}

bool TExploracion::puedeMarcar() const
{
    // Markers go on a picture that is shown, of a consultation that may be changed.
    return !ConsultaSoloLectura && m_mostrada && !m_consulta.clave.isEmpty();
}

void TExploracion::pulsarImagen(const QPoint& posicion)
{
    if (ui::InformationMode::intercept(PanelExploracion->Imagen1))
        return;
    // The point is taken on press and used on release. Pressing at (120, 80) and letting go at
    // (135, 90) puts the marker at (120, 80).
    m_posicion = posicion;
}

void TExploracion::anadirMarcaTexto()
{
    // Checked before the dialog opens, so nobody types a text that could not be stored.
    if (!puedeMarcar())
        return;
    TDiagnosticoExploracion dialogo(this);
    if (ui::DialogRunner::exec(dialogo) != QDialog::Accepted)
        return;
    const QString texto = dialogo.texto();
    anadirMarca(texto);
}

void TExploracion::anadirMascara()
{
    if (!puedeMarcar())
        return;
    // A mask is stored like any text marker; its fixed text is what sets it apart, so no dialog is
    // needed.
    anadirMarca(QString::fromLatin1(kTextoMascara));
}

void TExploracion::anadirMarca(const QString& texto)
{
    // Filled inside the transaction with what anadirIndicativo returns and drawn only after the
    // commit. A refused change leaves no widget on the picture.
    Indicativo nuevo;
    if (cambiarIndicativos([&] {
            nuevo = anadirIndicativo(*Datos, m_consulta.clave, m_mostrada->imagen.numero, m_mostrada->origen,
                                     m_posicion, texto);
        }))
        crearForma(nuevo);
}

bool TExploracion::cambiarIndicativos(const std::function<void()>& escribir)
{
    // The consultation is held first, then the change runs, then the commit. Any other order could
    // write markers to a consultation that has just been closed.
    db::TransactionGuard transaccion(*Datos->Database1, {Datos->Exploraciones});
    try {
        retenerConsultaExploracion(*Datos, m_consulta);
    } catch (const ConsultaExploracionCerrada&) {
        // The rollback comes before the message, so the transaction is not kept open while the
        // person reads it.
        transaccion.rollback();
        MensajeInformacion->PonerMensaje(124);
        MensajeInformacion->ShowModal();
        return false;
    } catch (const db::EDBEngineError& error) {
        // Only a deleted consultation becomes a refusal here; any other database error goes on to
        // the caller.
        if (!db::isRecordDeleted(error))
            throw;
        transaccion.rollback();
        ui::ApplicationErrors::showDefault(error);
        return false;
    }
    // Outside the try on purpose of scope: an error thrown by the change itself is not taken for a
    // closed consultation. It leaves the function before the commit.
    escribir();
    transaccion.commit();
    return true;
}

void TExploracion::IndicativoMouseUp(FormaIndicativo* forma, Qt::MouseButton boton)
{
    if (ConsultaSoloLectura || !forma)
        return;
    if (boton == Qt::RightButton) {
        MensajePregunta->PonerMensaje(11);
        MensajePregunta->ShowModal();
        // The answer comes back in a global, so it must be read before another question is shown.
        // Anything but 1 leaves the marker in place.
        if (RespuestaMensaje != 1)
            return;
        if (!cambiarIndicativos([&] { borrarIndicativo(*Datos, forma->indicativo()); }))
            return;
        // The rows are already gone, so the widget follows. It is the sender of the signal being
        // handled, hence deleteLater and not delete.
        forma->hide();
        forma->deleteLater();
        forma->setParent(nullptr);
        return;
    }
    // Masks carry no text to edit, so only the right button acts on them.
    if (forma->indicativo().esMascara())
        return;
    TDiagnosticoExploracion dialogo(this);
    dialogo.ponerTexto(forma->indicativo().texto);
    ui::DialogRunner::exec(dialogo);
    // Either button keeps the box's text.
    const QString texto = dialogo.texto();
    // The widget takes the new text only after the commit; when refused, it keeps showing the
    // stored one.
    if (cambiarIndicativos([&] { cambiarTextoIndicativo(*Datos, forma->indicativo(), texto); }))
        forma->ponerTexto(texto);
}

// ---- commands -------------------------------------------------------------------------------

void TExploracion::BotonCatalogoPacienteClick()
{
    // Exporting changes nothing here, so this branch keeps the picture and its markers on screen.
    if (activo(EdicionCutora)) {
        ejecutarVentana(QStringLiteral("TExportarImagenes"), this, BotonCatalogoPaciente->text());
        return;
    }
    quitarIndicativos();
    ejecutarVentana(QStringLiteral("TVideoConsulta"), this, BotonCatalogoPaciente->text());
    PanelExploracion->limpiar();
    m_mostrada.reset();
    // The lists are read again, so pictures stored for this patient in the meantime appear.
    modoListas();
}

void TExploracion::BotonVideoClick()
{
    ejecutarVentana(QStringLiteral("TForm1"), this, BotonVideo->text());
    quitarIndicativos();
    // Then the video mode: the video consultation, and the lists again.
    ejecutarVentana(QStringLiteral("TVideoConsulta"), this, BotonCatalogoPaciente->text());
    PanelExploracion->limpiar();
    m_mostrada.reset();
    modoListas();
}

// Cancelling the file dialog gives an empty name and skips the load. The description is asked for
// through the callback that cargarImagen receives, and the picture is filed under m_paciente,
// whichever list the shown picture came from.
void TExploracion::BotonNuevaImagenClick()
{
    const QString elegido = ui::DialogRunner::openFileName(this, QStringLiteral("Abrir"),
                                                           QStringLiteral("Imagen 1"), kFiltroImagenes);
    if (!elegido.isEmpty()) {
        const ImagenCargada carga = cargarImagen(
            *Datos, OrigenImagen::Paciente, m_paciente, elegido, *CopyFile1,
            [this](const QString& propuesta) { return pedirDescripcionImagen(this, propuesta); });
        // A picture that was not copied is reported by its bare name; the lists are refilled below
        // in either case.
        if (!carga.copiada) {
            MensajeInformacion->PonerMensaje(112, carga.nombreDesnudo);
            MensajeInformacion->ShowModal();
        }
    }
    CargarListasImagenes();
}

bool TExploracion::prepararInforme(report::Report& informe)
{
    if (!m_mostrada) {
        ui::DialogRunner::message(QMessageBox::Information, this, windowTitle().trimmed(),
                                  QStringLiteral("No hay ninguna imagen en pantalla para imprimir. Elija una "
                                                 "imagen en una de las listas."));
        return false;
    }
    // The file is decoded again for printing, bounded by kImagenImpresa, instead of reusing what
    // the panel shows.
    QFile fichero(rutaImagen(m_mostrada->imagen.fichero));
    QImage imagen;
    if (fichero.open(QIODevice::ReadOnly))
        imagen = image::readPicture(fichero.readAll(), nullptr, kImagenImpresa);
    // A file that cannot be opened leaves the image null, just like one that cannot be decoded, so
    // one check covers both.
    if (imagen.isNull()) {
        MensajeInformacion->PonerMensaje(113);
        MensajeInformacion->ShowModal();
        return false;
    }
    db::Table& empresas = *Datos->Empresas;
    // Only the first company row decides the template. With an empty table the plain "Informe
    // Exploracion.rtm" is used.
    empresas.First();
    const bool sinMembrete = !empresas.IsEmpty() && Datos->EmpresasCHECK_EMPRESA->AsBoolean();
    informe.loadTemplate(sinMembrete ? QStringLiteral("Informe Exploracion2.rtm")
                                     : QStringLiteral("Informe Exploracion.rtm"));
    informe.bindPipeline(QStringLiteral("Exploraciones"), Datos->Exploraciones);
    informe.bindPipeline(QStringLiteral("Empresas"), Datos->Empresas);
    // The components are looked up by name in the loaded template, so this must follow
    // loadTemplate, and both templates must contain ppImagen and ppTitulo.
    informe.component(QStringLiteral("ppImagen"))->setPicture(imagen);
    informe.component(QStringLiteral("ppTitulo"))->setCaption(windowTitle());
    informe.setDeviceType(QStringLiteral("Screen"));
    return true;
}

void TExploracion::BitBtn2Click()
{
    report::Report informe;
    if (prepararInforme(informe))
        informe.print(this);
}

// ---- events ---------------------------------------------------------------------------------

bool TExploracion::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PanelExploracion->Imagen1) {
        // The pointer is only meaningful once the event type is known to be a mouse one, so it
        // must not be used outside the two branches below.
        auto* raton = static_cast<QMouseEvent*>(event);
        if (event->type() == QEvent::MouseButtonPress) {
            ui::guard([&] { pulsarImagen(raton->position().toPoint()); });
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            // Left adds a text marker and middle a mask; other buttons do nothing, though their
            // press still moves the noted point. Releases on an existing marker go to that widget
            // instead.
            if (raton->button() == Qt::LeftButton)
                ui::guard([&] { anadirMarcaTexto(); });
            else if (raton->button() == Qt::MiddleButton)
                ui::guard([&] { anadirMascara(); });
            return true;
        }
    }
    if (watched == ListaImagenesE || watched == ListaImagenesG) {
        auto* lista = static_cast<QListWidget*>(watched);
        if (event->type() == QEvent::FocusIn) {
            if (ui::InformationMode::isOn())
                ui::InformationMode::intercept(lista);
            // The event is not consumed, so the list still gets its normal focus handling at the
            // end.
            ui::guard([&] { entrarLista(lista); });
        } else if (event->type() == QEvent::FocusOut) {
            // Clearing the highlight leaves the picture on screen and keeps the two lists from
            // both looking selected.
            lista->clearSelection();
        }
    }
    return TVentanaFicha::eventFilter(watched, event);
}

bool TExploracion::FormKeyDown(QKeyEvent* event)
{
    // F5 falls back to the capture command while "Nueva Imagen" cannot act.
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier &&
        !(BotonNuevaImagen->isVisible() && BotonNuevaImagen->isEnabled()) && BotonVideo->isEnabled()) {
        // In read-only mode both buttons are disabled, so F5 goes on to the base class. F5 with
        // Ctrl or Shift does too.
        ui::guard([&] { BotonVideoClick(); });
        return true;
    }
    return TVentanaFicha::FormKeyDown(event);
}

void TExploracion::FormClose()
{
    TVentanaFicha::FormClose();
    // The flag is global and outlives the window; left set, it would make the next exploration
    // open read-only.
    ConsultaSoloLectura = 0;
    if (Datos && FicheroLog == QLatin1String("SI"))
        Datos->AnotarFicheroF(QStringLiteral("Exploracion Consulta"), QStringLiteral("Cerrar"));
}

void TExploracion::ErrorAplicacion(const std::exception& error)
{
    ui::ApplicationErrors::showDefault(error);
}

} // namespace velmora
