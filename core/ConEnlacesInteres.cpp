/*
 * Shows a fixed list of web links as underlined labels in two columns and opens the one that is
 * clicked. The constructor makes one label per entry of enlaces() and installs the window as its
 * event filter, since a QLabel has no click signal. The filter turns the pressed label into its
 * position in Enlaces, and EnlaceClick uses that position to look up the address. Both lists must
 * therefore keep the same order.
 */
#include "core/ConEnlacesInteres.h"

#include "platform/os/Desktop.h"
#include "platform/ui/DialogRunner.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

// Built once, on the first call, and shared afterwards. Titles are read as UTF-8 because they hold
// accents; addresses are read as Latin-1 and so must stay plain ASCII.
const QList<TEnlacesInteres::Enlace>& TEnlacesInteres::enlaces()
{
    static const QList<Enlace> lista = {
        {"Academia Española de Dermatología y Venereología", "https://aedv.es/"},
        {"Fundación Piel Sana de la AEDV", "https://fundacionpielsana.es/"},
        {"European Academy of Dermatology and Venereology", "https://eadv.org/"},
        {"American Academy of Dermatology", "https://www.aad.org/"},
        {"British Association of Dermatologists", "https://www.bad.org.uk/"},
        {"International League of Dermatological Societies", "https://ilds.org/"},
        {"American Society for Dermatologic Surgery", "https://www.asds.net/"},
        {"DermNet: atlas de dermatología", "https://dermnetnz.org/"},
        {"DermIS: atlas dermatológico en línea", "https://www.dermis.net/"},
        {"Actas Dermo-Sifiliográficas", "https://www.actasdermo.org/"},
        {"JAMA Dermatology", "https://jamanetwork.com/journals/jamadermatology"},
        {"British Journal of Dermatology", "https://academic.oup.com/bjd"},
        {"Journal of the American Academy of Dermatology", "https://www.jaad.org/"},
        {"Journal of Investigative Dermatology", "https://www.jidonline.org/"},
        {"Journal of the EADV", "https://onlinelibrary.wiley.com/journal/14683083"},
        {"PubMed: búsqueda bibliográfica", "https://pubmed.ncbi.nlm.nih.gov/"},
        {"Cochrane Skin", "https://skin.cochrane.org/"},
        {"Biblioteca Virtual en Salud", "https://bvsalud.org/es/"},
        {"SciELO: revistas científicas", "https://scielo.org/es/"},
        {"MedlinePlus: piel, pelo y uñas", "https://medlineplus.gov/spanish/skinhairandnails.html"},
        {"Skin Cancer Foundation", "https://www.skincancer.org/"},
    };
    return lista;
}

TEnlacesInteres::TEnlacesInteres(QWidget* parent) : ui::FormBase(QStringLiteral("EnlacesInteres"), parent)
{
    setObjectName(QStringLiteral("TEnlacesInteres"));
    setWindowTitle(QStringLiteral("Enlaces de Interés"));
    setModal(true);
    auto* raiz = new QVBoxLayout(this);
    auto* rejilla = new QGridLayout;
    rejilla->setVerticalSpacing(6);
    const QList<Enlace>& lista = enlaces();
    // Rounds up, so that an odd count puts the extra link in the first column. With 21 links this
    // gives 11 rows: index 10 lands at row 10, column 0, index 11 at row 0, column 1, and index 20
    // at row 9, column 1.
    const int porColumna = int((lista.size() + 1) / 2);
    for (int i = 0; i < lista.size(); ++i) {
        auto* etiqueta = new QLabel(QString::fromUtf8(lista.at(i).titulo), this);
        etiqueta->setObjectName(QStringLiteral("Enlace%1").arg(i + 1));
        QFont letra = etiqueta->font();
        letra.setUnderline(true);
        etiqueta->setFont(letra);
        QPalette colores = etiqueta->palette();
        colores.setColor(QPalette::WindowText, QColor(0, 0, 204));
        etiqueta->setPalette(colores);
        etiqueta->setCursor(Qt::PointingHandCursor);
        etiqueta->setToolTip(QString::fromLatin1(lista.at(i).direccion));
        etiqueta->installEventFilter(this);
        rejilla->addWidget(etiqueta, i % porColumna, i / porColumna);
        Enlaces << etiqueta;
    }
    raiz->addLayout(rejilla);
    setFixedSize(720, 400);
}

// The index must lie within enlaces(), because at() does not accept one outside the list. If the
// desktop cannot open the address, the user gets a warning that names it.
void TEnlacesInteres::EnlaceClick(int indice)
{
    const QString direccion = QString::fromLatin1(enlaces().at(indice).direccion);
    if (!os::openWithDesktop(direccion))
        ui::DialogRunner::message(QMessageBox::Warning, this, windowTitle(),
                                  QStringLiteral("No se puede abrir la dirección %1.").arg(direccion));
}

bool TEnlacesInteres::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // An object that is not a label casts to null, which Enlaces does not contain, so the
        // index is -1 and the event goes on to the base class.
        const int indice = int(Enlaces.indexOf(qobject_cast<QLabel*>(watched)));
        if (indice >= 0) {
            ui::guard([this, indice] { EnlaceClick(indice); });
            return true;
        }
    }
    return ui::FormBase::eventFilter(watched, event);
}

} // namespace velmora
