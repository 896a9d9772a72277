/*
 * Builds a modal window that searches pictures by text, previews the one clicked and exports the
 * selected ones to a folder the user picks. A filter run fills m_encontradas and then the list;
 * each list item carries its index into m_encontradas, and the preview and the export use that
 * index to get back to the picture. The list and m_encontradas must therefore be replaced
 * together. Export is enabled only after a filter run that found something. Searching, drawing the
 * masks and writing the files are left to buscarImagenes, imagenConMascaras and exportarImagenes.
 */
#include "exams_imaging/ConExportarImagenes.h"

#include "core/ConMensajeInformacion.h"
#include "core/Consultas.h"
#include "core/Datos.h"
#include "platform/db/Errors.h"
#include "platform/os/ProgramFolder.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QScrollArea>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kFormulario = QStringLiteral("ExportarImagenes");
// Item data role that holds the item's position in m_encontradas.
constexpr int kIndiceItem = Qt::UserRole;

} // namespace

TExportarImagenes::TExportarImagenes(QWidget* parent) : TVentanaFicha(kFormulario, &TDatos::Imagenes2, parent)
{
    setObjectName(QStringLiteral("TExportarImagenes"));
    setWindowTitle(QStringLiteral(" Exportar Imágenes"));
    setModal(true);
    // Must come before activarExportacion(false) below, which dereferences the export button
    // created here.
    construir();
    // Maximised over the program's main window, which fills the screen; alone, over the screen.
    m_principal = parent;
    // Climbs to the outermost ancestor, so a parent that is itself a child widget still leads to
    // the main window. Without a parent m_principal stays null, and showEvent then leaves the
    // geometry alone.
    while (m_principal && m_principal->parentWidget())
        m_principal = m_principal->parentWidget();
    if (!m_principal)
        setWindowState(Qt::WindowMaximized);
    activarExportacion(false);
}

void TExportarImagenes::construir()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(8, 6, 8, 6);

    auto* busqueda = new QHBoxLayout;
    auto* rotulo = new QLabel(QStringLiteral("Texto de Búsqueda"), this);
    rotulo->setObjectName(QStringLiteral("EtiquetaBusqueda"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(30);
    // Edit1, ListaImagenes and Imagen1 pass their events through eventFilter, which tells them
    // apart by comparing the watched pointer with these members.
    Edit1->installEventFilter(this);
    ui::InformationMode::setDescription(
        Edit1,
        QStringLiteral("Introduzca la palabra por la que se filtrarán las imágenes. Máximo 30 caracteres."));
    rotulo->setBuddy(Edit1);
    busqueda->addWidget(rotulo);
    busqueda->addWidget(Edit1, 1);
    raiz->addLayout(busqueda);

    auto* centro = new QHBoxLayout;
    ListaImagenes = new QListWidget(this);
    ListaImagenes->setObjectName(QStringLiteral("ListaImagenes"));
    ListaImagenes->setSelectionMode(QAbstractItemView::MultiSelection);
    ListaImagenes->setMinimumWidth(200);
    ListaImagenes->setMaximumWidth(260);
    ListaImagenes->installEventFilter(this);
    // With this policy Qt builds the right-click menu from the widget's own actions, the two added
    // below.
    ListaImagenes->setContextMenuPolicy(Qt::ActionsContextMenu);
    ui::InformationMode::setDescription(
        ListaImagenes,
        QStringLiteral("Lista que muestra las imágenes del filtro realizado anteriormente. Para "
                       "Seleccionar una imagen para su exportación, pinche con el ratón en el nombre "
                       "de la misma."));
    auto* todas = new QAction(QStringLiteral("Seleccionar Todas las Imágenes"), ListaImagenes);
    todas->setObjectName(QStringLiteral("SeleccionarTodas"));
    auto* ninguna = new QAction(QStringLiteral("Anular Selección"), ListaImagenes);
    ninguna->setObjectName(QStringLiteral("AnularSeleccion"));
    connect(todas, &QAction::triggered, this, [this] { seleccionarTodas(); });
    connect(ninguna, &QAction::triggered, this, [this] { anularSeleccion(); });
    ListaImagenes->addActions({todas, ninguna});
    // A click that unselects an item previews it too. previsualizar can throw, and exceptions must
    // not travel through Qt's signal delivery, hence the ui::guard around the call.
    connect(ListaImagenes, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ui::guard([&] { previsualizar(item); }); });
    centro->addWidget(ListaImagenes);

    Marco = new QScrollArea(this);
    Marco->setObjectName(QStringLiteral("Marco"));
    Imagen1 = new QLabel;
    Imagen1->setObjectName(QStringLiteral("Imagen1"));
    Imagen1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Imagen1->installEventFilter(this);
    ui::InformationMode::setDescription(
        Imagen1, QStringLiteral("Zona donde se muestra la imágen seleccionada en la lista."));
    // The label was created without a parent; setWidget makes the scroll area its owner.
    Marco->setWidget(Imagen1);
    // The label keeps the size previsualizar gives it, and a picture larger than the frame gets
    // scroll bars.
    Marco->setWidgetResizable(false);
    Marco->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    centro->addWidget(Marco, 1);
    raiz->addLayout(centro, 1);

    raiz->addLayout(crearOrdenes(
        {{&BotonFiltrarImagenes, QStringLiteral("BotonFiltrarImagenes"), QStringLiteral("&Filtrar Imágenes"),
          QKeySequence(Qt::Key_F5),
          QStringLiteral("Botón utilizado para filtrar las imágenes que contegan la palabra tecleada en la "
                         "descripción. La tecla de función asignada es F5"),
          [this] { BotonFiltrarImagenesClick(); }},
         {&BotonExportarImagenes, QStringLiteral("BotonExportarImagenes"),
          QStringLiteral("Exportar Imágenes"), QKeySequence(Qt::Key_F7),
          QStringLiteral(
              "Botón utilizado para exportar las imágenes de la lista a una carpeta llamada Imágenes "
              "situada en el mismo directorio que la aplicación. La tecla de función asignada es F7"),
          [this] { BotonExportarImagenesClick(); }},
         navegacion(
             Paso::Salir,
             QStringLiteral(
                 "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC"))}));
}

void TExportarImagenes::showEvent(QShowEvent* event)
{
    TVentanaFicha::showEvent(event);
    // Null when the window was built without a parent, and also once the main window has been
    // destroyed, because a QPointer resets itself.
    if (!m_principal)
        return;
    // From the main window's top-left corner, as large as its inside: the whole window, frame
    // included, stays on the display the main window fills. The size set is the inside's, the
    // position the frame's.
    const QSize marco = frameGeometry().size() - size();
    // With a main window 1920 wide and a frame that adds 16, the inside becomes 1904 wide.
    resize(m_principal->size() - marco);
    move(m_principal->frameGeometry().topLeft());
}

void TExportarImagenes::activarExportacion(bool activar)
{
    BotonExportarImagenes->setEnabled(activar);
}

QString TExportarImagenes::carpetaExportacion()
{
    return os::programPath(QStringLiteral("Imagenes"));
}

// Replaces the former result. A text of nothing but spaces leaves that result in place and only
// puts the focus back in the box; a search without matches empties the list, disables the export
// and hides the preview.
void TExportarImagenes::BotonFiltrarImagenesClick()
{
    if (Edit1->text().trimmed().isEmpty()) {
        Edit1->setFocus();
        return;
    }
    m_encontradas = buscarImagenes(*Consultas->CImagenes2, Edit1->text());
    // The pictures are already held in m_encontradas, so the query need not stay open while the
    // list is filled.
    Consultas->CImagenes2->Close();
    // Cleared before either outcome, so that no item survives with an index into the former
    // result.
    ListaImagenes->clear();
    if (m_encontradas.isEmpty()) {
        MensajeInformacion->PonerMensaje(118);
        MensajeInformacion->ShowModal();
        activarExportacion(false);
        Imagen1->clear();
        Imagen1->hide();
        Edit1->setFocus();
        return;
    }
    activarExportacion(true);
    for (int i = 0; i < m_encontradas.size(); ++i) {
        const ImagenExportable& imagen = m_encontradas.at(i);
        auto* item = new QListWidgetItem(QString::number(imagen.numero) + QLatin1Char('.') + imagen.nombre,
                                         ListaImagenes);
        // The index is stored because the text cannot give it: the first item may read
        // "12.Rodilla", where 12 is the picture's number, while its index is 0.
        item->setData(kIndiceItem, i);
    }
    ListaImagenes->setFocus();
}

// Draws the item's picture with its masks and shows it at its own size. If no image can be made,
// the error text is thrown and the label keeps what it showed before.
void TExportarImagenes::previsualizar(QListWidgetItem* item)
{
    if (!item)
        return;
    QString error;
    const QImage dibujo =
        imagenConMascaras(*Datos, m_encontradas.at(item->data(kIndiceItem).toInt()), &error);
    if (dibujo.isNull())
        throw db::EFOpenError(error, QString());
    Imagen1->setPixmap(QPixmap::fromImage(dibujo));
    Imagen1->resize(dibujo.size());
    // Undoes the hide() of an earlier filter run that found nothing.
    Imagen1->show();
}

void TExportarImagenes::BotonExportarImagenesClick()
{
    const QString carpeta = carpetaExportacion();
    // Created before the dialog opens, and so even if the user then cancels, because the dialog
    // receives this folder and may have to start in it.
    QDir().mkpath(carpeta);
    // The dialog opens at the user's documents folder; a desktop without one (its name is only
    // foreseen) gets the export folder, which is there now: a folder that does not exist would
    // leave nothing to choose.
    QString inicio = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (inicio.isEmpty() || !QFileInfo(inicio).isDir())
        inicio = carpeta;
    const QString elegida = ui::DialogRunner::existingDirectory(this, carpeta, inicio);
    // An empty path means no folder was chosen: the export ends without a message.
    if (elegida.isEmpty())
        return;
    QList<ImagenExportable> elegidas;
    // Walking the rows hands the pictures over in the order the list shows them, whatever the
    // order in which they were clicked.
    for (int i = 0; i < ListaImagenes->count(); ++i) {
        const QListWidgetItem* item = ListaImagenes->item(i);
        if (item->isSelected())
            elegidas << m_encontradas.at(item->data(kIndiceItem).toInt());
    }
    if (elegidas.isEmpty()) {
        MensajeInformacion->PonerMensaje(121);
        MensajeInformacion->ShowModal();
        return;
    }
    const int exportadas = exportarImagenes(*Datos, elegidas, elegida);
    // The message gives the count exportarImagenes returns, not the number of pictures selected.
    MensajeInformacion->PonerMensaje(122, QString::number(exportadas));
    MensajeInformacion->ShowModal();
}

void TExportarImagenes::seleccionarTodas()
{
    ListaImagenes->selectAll();
}

void TExportarImagenes::anularSeleccion()
{
    ListaImagenes->clearSelection();
}

// Acts only in information mode. Focus entering the search box or the list calls intercept, and
// the event still goes on to the base class. A mouse press on the picture is swallowed when
// intercept returns true.
bool TExportarImagenes::eventFilter(QObject* watched, QEvent* event)
{
    if (ui::InformationMode::isOn()) {
        if ((watched == Edit1 || watched == ListaImagenes) && event->type() == QEvent::FocusIn)
            ui::InformationMode::intercept(static_cast<QWidget*>(watched));
        else if (watched == Imagen1 && event->type() == QEvent::MouseButtonPress &&
                 ui::InformationMode::intercept(Imagen1))
            return true;
    }
    return TVentanaFicha::eventFilter(watched, event);
}

} // namespace velmora
