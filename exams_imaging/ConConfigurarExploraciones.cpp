/*
 * Keeps the list of generic exploration pictures and the look of the markers placed on them. The
 * list items carry the identity of their stored rows, so the commands start from the selected item
 * and go to the database with it. Adding and deleting end by rebuilding the whole list, which also
 * decides whether the view and delete buttons are enabled. The marker choices take a separate
 * path: they are read into the radio buttons when the window is built and written back when it
 * closes. The widgets must exist before either is loaded, hence the order in the constructor.
 */
#include "exams_imaging/ConConfigurarExploraciones.h"

#include "core/ConMain.h"
#include "core/ConMensajeInformacion.h"
#include "core/ConMensajePregunta.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "exams_imaging/ConMostrarImagen.h"
#include "exams_imaging/ConNombreImagen2.h"
#include "exams_imaging/Imagenes.h"
#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"
#include "platform/ui/TCopyFile.h"

#include <QCollator>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace velmora {

namespace {

const QString kFormulario = QStringLiteral("ConfigurarExploraciones");
const QString kFiltroImagenes =
    QStringLiteral("bmp (*.bmp);;jpg (*.jpg);;jpeg (*.jpeg);;gif (*.gif);;emf (*.emf);;wmf (*.wmf)");
// The list items keep the picture they show: its row, number and file.
constexpr int kFilaItem = Qt::UserRole;
constexpr int kNumeroItem = Qt::UserRole + 1;
constexpr int kFicheroItem = Qt::UserRole + 2;

// A sample of a marker's shape beside its choice.
QLabel* muestra(bool circulo, QWidget* parent)
{
    // The two extra pixels leave a margin of one on each side, so the antialiased outline is not
    // cut off at the edge.
    QPixmap dibujo(kLadoIndicativo + 2, kLadoIndicativo + 2);
    // A new pixmap has undefined contents, so it is cleared before drawing.
    dibujo.fill(Qt::transparent);
    QPainter pintor(&dibujo);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setBrush(Qt::black);
    const QRectF caja(1, 1, kLadoIndicativo, kLadoIndicativo);
    if (circulo)
        pintor.drawEllipse(caja);
    else
        pintor.drawRoundedRect(caja, 4, 4);
    // The painter has to release the pixmap before the label takes it.
    pintor.end();
    auto* etiqueta = new QLabel(parent);
    etiqueta->setPixmap(dibujo);
    return etiqueta;
}

} // namespace

TConfigurarExploraciones::TConfigurarExploraciones(QWidget* parent)
    : TVentanaFicha(kFormulario, &TDatos::Imagenes, parent)
{
    setObjectName(QStringLiteral("TConfigurarExploraciones"));
    setWindowTitle(QStringLiteral(" Configurar Exploraciones"));
    setModal(true);
    // The handler captures nothing, so it does not depend on this window still being alive when it
    // is called.
    installExceptionHandler([](const std::exception& error, QWidget*) { ErrorAplicacion(error); });
    construir();
    claimTable(*Datos->Imagenes);
    claimTable(*Datos->Indicativos);
    // The fields run several colours first, then circle; FormClose builds the same pair in the
    // same order. The stored values are read only once the table is known to have a row.
    const OpcionesIndicativos opciones = [] {
        db::Table& indicativos = *Datos->Indicativos;
        indicativos.First();
        // Without the row the window's defaults stand: rounded square, several colours.
        if (indicativos.IsEmpty())
            return OpcionesIndicativos{true, false};
        return leerIndicativos(*Datos);
    }();
    (opciones.circulo ? BotonIndicativo2 : BotonIndicativo1)->setChecked(true);
    (opciones.variosColores ? varioscolores : Negro)->setChecked(true);
    // Comes last because it fills ListaImagenes and enables or disables buttons that construir has
    // created.
    CargarImagenes();
}

void TConfigurarExploraciones::construir()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 8, 10, 8);

    auto* centro = new QHBoxLayout;
    auto* izquierda = new QVBoxLayout;
    auto* rotulo = new QLabel(QStringLiteral("Lista de imágenes de exploraciones"), this);
    rotulo->setObjectName(QStringLiteral("EtiquetaListaImagenes"));
    ListaImagenes = new QListWidget(this);
    ListaImagenes->setObjectName(QStringLiteral("ListaImagenes"));
    ListaImagenes->setMinimumSize(300, 260);
    izquierda->addWidget(rotulo);
    izquierda->addWidget(ListaImagenes, 1);
    centro->addLayout(izquierda, 1);

    auto* derecha = new QVBoxLayout;
    GrupoIndicativos = new QGroupBox(QStringLiteral(" Indicativos "), this);
    GrupoIndicativos->setObjectName(QStringLiteral("GrupoIndicativos"));
    ui::InformationMode::setDescription(
        GrupoIndicativos, QStringLiteral("Puntos indicativos para insertar en las imágenes, elegir con "
                                         "forma de círculo o forma de cuadrado."));
    GrupoIndicativos->installEventFilter(this);
    auto* formas = new QGridLayout(GrupoIndicativos);
    // Radio buttons with the same parent exclude each other. Shape and colour therefore need
    // separate group boxes; under one parent, choosing a colour would clear the shape.
    BotonIndicativo1 = new QRadioButton(QStringLiteral("Cuadrado"), GrupoIndicativos);
    BotonIndicativo1->setObjectName(QStringLiteral("BotonIndicativo1"));
    BotonIndicativo2 = new QRadioButton(QStringLiteral("Círculo"), GrupoIndicativos);
    BotonIndicativo2->setObjectName(QStringLiteral("BotonIndicativo2"));
    formas->addWidget(BotonIndicativo1, 0, 0);
    formas->addWidget(muestra(false, GrupoIndicativos), 0, 1);
    formas->addWidget(BotonIndicativo2, 1, 0);
    formas->addWidget(muestra(true, GrupoIndicativos), 1, 1);
    derecha->addWidget(GrupoIndicativos);

    GrupoOpciones = new QGroupBox(QStringLiteral(" Opciones "), this);
    GrupoOpciones->setObjectName(QStringLiteral("GrupoOpciones"));
    ui::InformationMode::setDescription(GrupoOpciones,
                                        QStringLiteral("Opción de elegir entre varios colores que cambian "
                                                       "alternativamente o un sólo color(negro)."));
    GrupoOpciones->installEventFilter(this);
    auto* colores = new QVBoxLayout(GrupoOpciones);
    varioscolores = new QRadioButton(QStringLiteral("Varios Colores"), GrupoOpciones);
    varioscolores->setObjectName(QStringLiteral("varioscolores"));
    Negro = new QRadioButton(QStringLiteral("Negro"), GrupoOpciones);
    Negro->setObjectName(QStringLiteral("Negro"));
    colores->addWidget(varioscolores);
    colores->addWidget(Negro);
    derecha->addWidget(GrupoOpciones);
    derecha->addStretch();
    centro->addLayout(derecha);
    raiz->addLayout(centro, 1);

    // The button members are passed by address so that crearOrdenes can set them, and
    // CargarImagenes later uses two of them without a null check.
    raiz->addLayout(crearOrdenes(
        {{&BotonNuevaImagen, QStringLiteral("BotonNuevaImagen"), QStringLiteral("Nueva Imagen"),
          QKeySequence(Qt::Key_F4),
          QStringLiteral(
              "Botón utilizado para cargar una nueva imagen con formato BMP. La tecla de función asignada "
              "es F4"),
          [this] { BotonNuevaImagenClick(); }},
         {&BotonVerImagen, QStringLiteral("BotonVerImagen"), QStringLiteral("Ver Imagen"),
          QKeySequence(Qt::Key_F2),
          QStringLiteral(
              "Botón utilizado para ver la imagen seleccionada. La tecla de función asignada es F2"),
          [this] { BotonVerImagenClick(); }},
         {&BotonBorrarImagen, QStringLiteral("BotonBorrarImagen"), QStringLiteral("Borrar Imagen"),
          QKeySequence(Qt::Key_F9),
          QStringLiteral(
              "Botón utilizado para borrar la imagen seleccionada. La tecla de función asignada es F9"),
          [this] { BotonBorrarImagenClick(); }},
         navegacion(
             Paso::Salir,
             QStringLiteral(
                 "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC"))}));

    // One copier serves all the imports of this window; BotonNuevaImagenClick lends it to
    // cargarImagen.
    CopyFile1 = new ui::TCopyFile(this);
    CopyFile1->Progress = true;
    CopyFile1->ShowFileNames = true;
    CopyFile1->TransferTimeDate = true;
}

void TConfigurarExploraciones::CargarImagenes()
{
    QList<ImagenGuardada> imagenes = imagenesGuardadas(*Datos, OrigenImagen::Generica);
    // Names follow Spanish order, so one starting with Ñ comes between N and O instead of after Z,
    // where plain character codes would put it. The stable sort keeps equal names in the order in
    // which they were loaded.
    QCollator orden(QLocale(QStringLiteral("es_ES")));
    std::stable_sort(imagenes.begin(), imagenes.end(), [&](const ImagenGuardada& a, const ImagenGuardada& b) {
        return orden.compare(a.nombre, b.nombre) < 0;
    });
    // Clearing deletes the items and loses the selection, so no item pointer may be kept across a
    // reload.
    ListaImagenes->clear();
    for (const ImagenGuardada& imagen : imagenes) {
        // Passing the list as parent appends the item and gives the list ownership of it.
        auto* item = new QListWidgetItem(imagen.nombre, ListaImagenes);
        item->setData(kFilaItem, imagen.fila);
        item->setData(kNumeroItem, imagen.numero);
        item->setData(kFicheroItem, imagen.fichero);
    }
    const bool hay = ListaImagenes->count() > 0;
    BotonVerImagen->setEnabled(hay);
    BotonBorrarImagen->setEnabled(hay);
    // The last name in sort order is selected, which need not be the picture just added or a
    // neighbour of the one deleted.
    if (hay)
        ListaImagenes->setCurrentRow(ListaImagenes->count() - 1);
}

// Rebuilt from the item alone, without touching the database, so it describes the row as it was at
// the last load. There is no value when nothing is selected.
std::optional<ImagenGuardada> TConfigurarExploraciones::seleccionada() const
{
    const QListWidgetItem* item = ListaImagenes->currentItem();
    if (!item)
        return std::nullopt;
    return ImagenGuardada{item->data(kFilaItem).toLongLong(), item->data(kNumeroItem).toInt(), item->text(),
                          item->data(kFicheroItem).toString()};
}

// Moves the `Imagenes` cursor to the selected picture, which must happen before the viewer opens
// because TMostrarImagen is given only its parent. After a false result the reload may have
// selected a different picture, so the caller has to stop and not carry on with the new selection.
bool TConfigurarExploraciones::situarSeleccionada()
{
    const std::optional<ImagenGuardada> imagen = seleccionada();
    if (!imagen)
        return false;
    if (irAImagen(*Datos->Imagenes, *imagen))
        return true;
    // Deleted on another workstation meanwhile: the list shows what is stored now.
    CargarImagenes();
    return false;
}

void TConfigurarExploraciones::BotonNuevaImagenClick()
{
    const QString elegido = ui::DialogRunner::openFileName(this, QStringLiteral("Abrir"),
                                                           QStringLiteral("Imagen 1"), kFiltroImagenes);
    if (elegido.isEmpty())
        return;
    // The description is asked for through the callback, in the course of the import and not
    // before it.
    const ImagenCargada carga =
        cargarImagen(*Datos, OrigenImagen::Generica, {}, elegido, *CopyFile1,
                     [this](const QString& propuesta) { return pedirDescripcionImagen(this, propuesta); });
    // When nothing was copied, the user is told the bare file name and the list stays as it was.
    if (!carga.copiada) {
        MensajeInformacion->PonerMensaje(112, carga.nombreDesnudo);
        MensajeInformacion->ShowModal();
        return;
    }
    CargarImagenes();
}

void TConfigurarExploraciones::BotonVerImagenClick()
{
    if (ListaImagenes->count() == 0 || !situarSeleccionada())
        return;
    TMostrarImagen visor(this);
    ui::DialogRunner::exec(visor);
}

void TConfigurarExploraciones::BotonBorrarImagenClick()
{
    if (ListaImagenes->count() == 0)
        return;
    MensajePregunta->PonerMensaje(10);
    MensajePregunta->ShowModal();
    // Taken from the list item, without moving the table cursor first: borrarImagenGenerica
    // receives the picture's identity and does not depend on situarSeleccionada. Any answer other
    // than 1 leaves the picture in place.
    const std::optional<ImagenGuardada> imagen = seleccionada();
    if (RespuestaMensaje != 1 || !imagen)
        return;
    // The picture the question named, or nothing when it is gone meanwhile; the list then shows
    // what is stored.
    borrarImagenGenerica(*Datos, *imagen);
    CargarImagenes();
}

void TConfigurarExploraciones::FormClose()
{
    // The base class does its closing work first, then the options are saved. They come from the
    // negated buttons: "Negro" with "Cuadrado" gives {false, false}, "Varios Colores" with
    // "Círculo" gives {true, true}.
    TVentanaFicha::FormClose();
    // The options are saved on every close, changed or not.
    ui::guard([this] { guardarIndicativos(*Datos, {!Negro->isChecked(), !BotonIndicativo1->isChecked()}); });
}

bool TConfigurarExploraciones::eventFilter(QObject* watched, QEvent* event)
{
    // The filter is installed on the two group boxes, so the cast to QWidget holds. A press that
    // InformationMode takes is swallowed here; other events go on to the base class.
    if ((watched == GrupoIndicativos || watched == GrupoOpciones) &&
        event->type() == QEvent::MouseButtonPress &&
        ui::InformationMode::intercept(static_cast<QWidget*>(watched)))
        return true;
    return TVentanaFicha::eventFilter(watched, event);
}

void TConfigurarExploraciones::ErrorAplicacion(const std::exception& error)
{
    // A true result means that the error was a locked record and the user has been told, so the
    // standard error display is kept for the rest.
    if (!avisarRegistroBloqueado(error))
        ui::ApplicationErrors::showDefault(error);
}

} // namespace velmora
