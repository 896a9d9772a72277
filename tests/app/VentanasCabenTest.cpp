// Every window the program registers, opened as the program opens it on its 800 x 600 display
// with a small store of a practice: the window, each control it shows and each column of its
// lists must be visible whole, and a function key's label must stand apart from the caption.
// The dialogs a window opens on its way (the doctor chooser of the agenda) are checked as they
// come. Windows registered later are covered without touching this test.
#include "ConsultaDemo.h"
#include "app/VentanasPrograma.h"
#include "core/ConMain.h"
#include "core/Consultas.h"
#include "core/DatosFixture.h"
#include "core/Ediciones.h"
#include "core/Globales.h"
#include "core/PacienteActual.h"
#include "core/ProgramaFixture.h"
#include "core/ReglasDatos.h"
#include "core/VentanasCore.h"
#include "patients_agenda/ConCitasAgenda.h"
#include "platform/db/Field.h"
#include "platform/os/ProgramFolder.h"
#include "platform/ui/CurrencyEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FieldWidth.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/UiTestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <cmath>
#include <functional>

using namespace velmora;

namespace {

const QSize kPantalla(800, 600);

QString nombre(const QWidget* w)
{
    const QString objeto = w->objectName();
    return QString::fromLatin1(w->metaObject()->className()) +
           (objeto.isEmpty() ? QString() : QLatin1Char(' ') + objeto);
}

QString sinAcceso(QString texto)
{
    return texto.remove(QLatin1Char('&'));
}

// Whether `w` is a part of a compound control (a list's scroll bars and header, the edit inside
// a combo or a date box), which its control's own check covers.
bool esParteDeControl(const QWidget* w, const QWidget* ventana)
{
    for (const QWidget* p = w->parentWidget(); p && p != ventana; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(p) || qobject_cast<const QComboBox*>(p) ||
            qobject_cast<const QAbstractSpinBox*>(p))
            return true;
    }
    return false;
}

// An amount as its display format writes it, with five whole digits ("99,999.99").
QString importeMasAncho(const QString& formato)
{
    const qsizetype punto = formato.indexOf(QLatin1Char('.'));
    const int decimales = punto < 0 ? 0 : int(formato.size() - punto - 1);
    return db::formatFloat(formato, 99999.0 + (1.0 - std::pow(10.0, -decimales)));
}

// The widest text `edicion` is made to hold, its digits as wide as the widest digit: the filled
// mask of a masked edit (a date, an hour, a code), an amount of a money edit or of an amount
// field, the date or hour of a date or time field, the full length of a code field. Empty for
// free text, whose length is the person's.
QString valorMasAncho(const QLineEdit* edicion)
{
    const QChar digito = ui::widestDigit(edicion->fontMetrics());
    QString valor;
    if (auto* mascara = qobject_cast<const ui::MaskEdit*>(edicion); mascara && mascara->isMasked()) {
        const ui::EditMask& m = mascara->mask();
        valor = m.emptyEditText();
        for (int i = 0; i < m.length() && i < valor.size(); ++i) {
            if (m.isLiteral(i))
                continue;
            QChar mayor;
            for (const QChar c : {digito, QChar(QLatin1Char('W')), QChar(QLatin1Char('M'))}) {
                const QChar aceptado = m.accept(i, c);
                if (!aceptado.isNull() &&
                    (mayor.isNull() || edicion->fontMetrics().horizontalAdvance(aceptado) >
                                           edicion->fontMetrics().horizontalAdvance(mayor)))
                    mayor = aceptado;
            }
            if (!mayor.isNull())
                valor[i] = mayor;
        }
        return valor;
    }
    if (!edicion->inputMask().isEmpty() && !qobject_cast<const ui::MaskEdit*>(edicion)) {
        // Qt's own input mask: digits as the widest digit, letters as a wide letter, the
        // separators as they are.
        const QString mascara = edicion->inputMask().section(QLatin1Char(';'), 0, 0);
        for (qsizetype i = 0; i < mascara.size(); ++i) {
            const QChar c = mascara.at(i);
            if (c == QLatin1Char('\\') && i + 1 < mascara.size())
                valor += mascara.at(++i);
            else if (QStringLiteral("90Dd#Hh").contains(c))
                valor += digito;
            else if (QStringLiteral("AaNnXxBb").contains(c))
                valor += QLatin1Char('W');
            else if (!QStringLiteral("<>!{}[]").contains(c))
                valor += c;
        }
        return valor;
    }
    if (auto* importe = qobject_cast<const ui::CurrencyEdit*>(edicion))
        valor = importeMasAncho(importe->displayFormat());
    else if (auto* dato = qobject_cast<const ui::DBEdit*>(edicion); dato && dato->Field()) {
        const db::Field& campo = *dato->Field();
        switch (campo.DataType()) {
        case db::FieldType::Float:
        case db::FieldType::Currency:
            if (!campo.DisplayFormat.isEmpty())
                valor = importeMasAncho(campo.DisplayFormat);
            break;
        case db::FieldType::Date:
            valor = QStringLiteral("99/99/9999");
            break;
        case db::FieldType::Time:
            valor = QStringLiteral("99:99");
            break;
        case db::FieldType::String:
            if (campo.FieldName().startsWith(QLatin1String("CODIGO")) && campo.Size() > 0 &&
                campo.Size() <= 10)
                valor = QString(campo.Size(), QLatin1Char('9'));
            break;
        default:
            break;
        }
    }
    return valor.replace(QLatin1Char('9'), digito);
}

// The width an edit gives its text: its contents without the frame, the text margins, the room
// the edit keeps for the buttons inside it (a date's calendar button: the button and its margin)
// and the two pixels the edit keeps each side.
int anchoDeTexto(const QLineEdit* edicion)
{
    QStyleOptionFrame opcion;
    opcion.initFrom(edicion);
    opcion.rect = edicion->rect();
    opcion.lineWidth = edicion->hasFrame()
                           ? edicion->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opcion, edicion)
                           : 0;
    opcion.midLineWidth = 0;
    opcion.state |= QStyle::State_Sunken;
    QRect contenido = edicion->style()->subElementRect(QStyle::SE_LineEditContents, &opcion, edicion);
    contenido = contenido.marginsRemoved(edicion->textMargins());
    int ancho = contenido.width() - 2 * 2;
    // Each button is laid out icon + 6 wide (its own width) after a margin of a quarter icon.
    const int icono = edicion->height() < 34 ? 16 : 32;
    for (const QToolButton* boton : edicion->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        if (boton->isVisibleTo(edicion))
            ancho -= boton->width() + icono / 4;
    return ancho;
}

// The problems of one window: the window beyond `limite` (its place on the display), a control
// outside the window or any of its frames, or too small for what it shows, a list's column
// beyond the list's width or narrower than its title, a caption under its key label.
QStringList problemas(QWidget* ventana, const QRect& marco, const QRect& limite)
{
    QStringList fallos;
    if (!limite.contains(marco))
        fallos << QStringLiteral("the window (%1x%2 at %3,%4) goes beyond %5x%6")
                      .arg(marco.width())
                      .arg(marco.height())
                      .arg(marco.x())
                      .arg(marco.y())
                      .arg(limite.width())
                      .arg(limite.height());
    for (QWidget* w : ventana->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(ventana) || w->isWindow() || esParteDeControl(w, ventana))
            continue;
        const QString quien = nombre(w);
        for (const QWidget* hijo = w; hijo != ventana; hijo = hijo->parentWidget()) {
            if (!hijo->parentWidget()->rect().contains(hijo->geometry())) {
                fallos << quien + QStringLiteral(" is cut by the edge of ") + nombre(hijo->parentWidget());
                break;
            }
        }
        auto* boton = qobject_cast<QAbstractButton*>(w);
        auto* herramienta = qobject_cast<QToolButton*>(w);
        if (boton && boton->text().trimmed().isEmpty() && boton->icon().isNull() &&
            (!herramienta || herramienta->arrowType() == Qt::NoArrow))
            fallos << quien + QStringLiteral(" is a blank button");
        if (auto* funcion = qobject_cast<ui::FunctionKeyButton*>(w)) {
            if (funcion->captionWidth() > funcion->captionRect().width())
                fallos << quien + QStringLiteral(" does not show its caption \"%1\" whole")
                                      .arg(sinAcceso(funcion->text()));
            if (!funcion->keyLabel().isEmpty() &&
                (funcion->keyLabelWidth() > funcion->keyLabelRect().width() ||
                 !funcion->rect().contains(funcion->keyLabelRect())))
                fallos << quien + QStringLiteral(" does not show its key label whole");
        } else if (boton) {
            if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)
                    ? boton->width() < boton->sizeHint().width()
                    : boton->fontMetrics().horizontalAdvance(sinAcceso(boton->text())) + 6 > boton->width())
                fallos << quien + QStringLiteral(" does not show \"%1\" whole").arg(sinAcceso(boton->text()));
        } else if (qobject_cast<QLabel*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QGroupBox*>(w) ||
                   qobject_cast<QAbstractSpinBox*>(w)) {
            QSize minimo = w->minimumSizeHint();
            // A label that wraps needs the height of its lines at the width it has.
            if (auto* etiqueta = qobject_cast<QLabel*>(w); etiqueta && etiqueta->wordWrap())
                minimo.setHeight(std::max(minimo.height(), etiqueta->heightForWidth(etiqueta->width())));
            if (w->width() < minimo.width() || w->height() < minimo.height())
                fallos << quien + QStringLiteral(" is %1x%2, smaller than the %3x%4 it needs")
                                      .arg(w->width())
                                      .arg(w->height())
                                      .arg(minimo.width())
                                      .arg(minimo.height());
        } else if (auto* edicion = qobject_cast<QLineEdit*>(w)) {
            const QString mayor = valorMasAncho(edicion);
            if (!mayor.isEmpty() && edicion->fontMetrics().horizontalAdvance(mayor) > anchoDeTexto(edicion))
                fallos << quien + QStringLiteral(" is narrower than \"%1\", the widest value it holds")
                                      .arg(mayor);
        }
        // A line that spans a list (a day without consultation in the agenda) is read whole.
        if (auto* lista = qobject_cast<QTreeWidget*>(w)) {
            for (int i = 0; i < lista->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* linea = lista->topLevelItem(i);
                if (!linea->isFirstColumnSpanned())
                    continue;
                const QFontMetrics letra(linea->data(0, Qt::FontRole).isValid() ? linea->font(0)
                                                                                : lista->font());
                if (letra.horizontalAdvance(linea->text(0)) + 8 > lista->viewport()->width())
                    fallos << quien + QStringLiteral(": the line \"%1\" is wider than the list")
                                          .arg(linea->text(0).simplified());
            }
        }
        QHeaderView* cabecera = nullptr;
        if (auto* tabla = qobject_cast<QTableView*>(w))
            cabecera = tabla->horizontalHeader();
        else if (auto* arbol = qobject_cast<QTreeView*>(w))
            cabecera = arbol->header();
        if (!cabecera)
            continue;
        auto* vista = static_cast<QAbstractItemView*>(w);
        const int ancho = vista->viewport()->width();
        for (int i = 0; i < cabecera->count(); ++i) {
            if (cabecera->isSectionHidden(i) || cabecera->sectionSize(i) == 0)
                continue;
            const QString titulo = cabecera->model()->headerData(i, Qt::Horizontal).toString();
            const int izquierda = cabecera->sectionViewportPosition(i);
            if (izquierda < 0 || izquierda + cabecera->sectionSize(i) > ancho)
                fallos << quien + QStringLiteral(": column \"%1\" is not wholly in view").arg(titulo);
            else if (cabecera->isVisible() &&
                     cabecera->fontMetrics().horizontalAdvance(titulo) + 8 > cabecera->sectionSize(i))
                fallos << quien + QStringLiteral(": column \"%1\" is narrower than its title").arg(titulo);
        }
    }
    return fallos;
}

// Shows `ventana` as the program would and returns its problems.
QStringList abrirYComprobar(ui::FormBase* ventana, QMdiArea& area, bool hija)
{
    QPointer<ui::FormBase> viva(ventana);
    std::function<QStringList()> comprobar;
    if (hija) {
        QMdiSubWindow* marco = ventana->showChild(&area);
        test::waitFor([&] { return !viva || marco->isVisible(); });
        comprobar = [&, marco] { return problemas(ventana, marco->geometry(), area.viewport()->rect()); };
    } else {
        ventana->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(ventana));
        QCoreApplication::processEvents();
        if (viva && ventana->isMaximized()) {
            // A maximized window fills the program's 800 x 600 display, whatever the test screen's
            // size: lay it out at that size and check what it shows there.
            ventana->setWindowState(ventana->windowState() & ~Qt::WindowMaximized);
            ventana->resize(kPantalla);
            comprobar = [&] {
                return problemas(ventana, QRect(QPoint(), ventana->size()), QRect(QPoint(), kPantalla));
            };
        } else
            comprobar = [&] {
                return problemas(ventana, ventana->frameGeometry(), QRect(QPoint(), kPantalla));
            };
    }
    QCoreApplication::processEvents();
    QStringList fallos;
    if (viva)
        fallos = comprobar();
    // The agenda on a day without consultation (the store's days are this month's) says so
    // across its list.
    if (auto* agenda = qobject_cast<TCitasAgenda*>(viva.data())) {
        agenda->irAFecha(QDate::currentDate().addMonths(3));
        QCoreApplication::processEvents();
        if (viva)
            fallos << comprobar();
    }
    if (!viva)
        fallos << QStringLiteral("the window closed itself on opening");
    return fallos;
}

// Answers every dialog a window opens on its way: a registered window is checked and accepted,
// a message is answered as its first button would be.
class Respuestas : public ui::DialogScript
{
public:
    Respuestas(QMdiArea& area, std::map<QString, QStringList>& fallos) : m_area(area), m_fallos(fallos)
    {
        m_anterior = ui::DialogRunner::script();
        ui::DialogRunner::setScript(this);
    }
    ~Respuestas() override { ui::DialogRunner::setScript(m_anterior); }

    int answer(ui::DialogRequest& request, QString&) override
    {
        using Kind = ui::DialogRequest::Kind;
        if (request.kind == Kind::MessageBox)
            return QMessageBox::Ok;
        if (request.kind != Kind::Dialog)
            return 0;
        auto* forma = qobject_cast<ui::FormBase*>(request.dialog);
        const QString clase = request.objectName;
        if (forma && request.messageNumber == 0 && ventanaRegistrada(clase) && !m_fallos.count(clase)) {
            m_fallos[clase] = abrirYComprobar(forma, m_area, false);
            forma->hide();
        }
        return QDialog::Accepted;
    }

private:
    QMdiArea& m_area;
    std::map<QString, QStringList>& m_fallos;
    ui::DialogScript* m_anterior = nullptr;
};

class VentanasCabenTest : public test::DatosTest, protected test::ProgramaFixture
{
protected:
    void SetUp() override
    {
        DatosTest::SetUp();
        test::llenarConsultaDemo(*datos->Database1, 40, 2);
        Datos = datos.get();
        instalarReglasDatos(*datos);
        FicheroLog = QStringLiteral("NO");
        abrirDialogos();
        registrarVentanasCore();
        registrarVentanasPrograma();
        // The capture settings of a workstation set up for video, which the video windows need.
        test::writeFile(os::programPath(QStringLiteral("Video.ini")), "[Video]\nFuente=NO\n");
    }

    void TearDown() override
    {
        ui::ApplicationErrors::clearHandler();
        cerrarDialogos();
        UsuarioActual.clear();
        ponerEdicionDeSerie();
        Datos = nullptr;
        DatosTest::TearDown();
    }
};

TEST_F(VentanasCabenTest, EveryRegisteredWindowShowsWholeAt800x600)
{
    ASSERT_GE(QGuiApplication::primaryScreen()->geometry().width(), kPantalla.width());
    for (Edicion edicion :
         {Edicion::Completa, Edicion::Serie, Edicion::Centro, Edicion::Dental, Edicion::Cutora}) {
        SCOPED_TRACE(nombreEdicion(edicion).toStdString());
        ponerEdicion(edicion);
        TConsultas consultas(*datos, activo(TresDecimales));
        Consultas = &consultas;
        test::iniciarSesion(*datos, QString::fromLatin1(demo::kFirstUser));
        UsuarioSupervisor = 1;
        datos->Pacientes->Open();
        datos->Pacientes->First();
        ponerPacienteActual(*datos, datos->PacientesCODIGO_PACIENTE->AsString());

        TMain main;
        main.setGeometry(QRect(QPoint(), kPantalla));
        ASSERT_TRUE(test::showActive(main));
        QMdiArea& area = *main.areaHijas();

        std::map<QString, QStringList> fallos;
        // The Cutora edition's dashboard, as the start-up shows it over the child-window area:
        // every button and label whole inside the area, every button with its picture.
        if (edicion == Edicion::Cutora) {
            main.Image3->show();
            main.ActivarPanelBotones(true);
            QCoreApplication::processEvents();
            fallos[QStringLiteral("TMain dashboard")] =
                problemas(main.Image3, main.Image3->geometry(), area.viewport()->rect());
            for (int i = 1; i <= 18; ++i)
                if (!main.botonPanel(i)->isVisibleTo(&main) || !main.etiquetaPanel(i)->isVisibleTo(&main))
                    fallos[QStringLiteral("TMain dashboard")] << QStringLiteral("BNUB%1 is not shown").arg(i);
            main.Image3->hide();
        }
        Respuestas respuestas(area, fallos);
        const QStringList clases = ventanasRegistradas();
        ASSERT_FALSE(clases.isEmpty());
        for (const QString& clase : clases) {
            if (fallos.count(clase))
                continue;
            const bool hija = ventanaHija(clase);
            QPointer<ui::FormBase> ventana;
            const bool creada =
                ui::guard([&] { ventana = crearVentana(clase, hija ? area.viewport() : &main); });
            if (!creada || !ventana) {
                fallos[clase] << QStringLiteral("could not be opened");
                continue;
            }
            fallos[clase] = abrirYComprobar(ventana, area, hija);
            if (ventana) {
                ventana->close();
                if (!hija)
                    delete ventana;
            }
            ASSERT_TRUE(test::waitFor([&] { return !ventana && area.subWindowList().isEmpty(); }))
                << clase.toStdString() << " stays open";
        }
        for (const auto& [clase, problemas] : fallos) {
            for (const QString& problema : problemas)
                ADD_FAILURE() << clase.toStdString() << ": " << problema.toStdString();
        }
        for (db::Table* t : test::tablasDeUsuario(*datos))
            t->setFiltered(false);
        Consultas = nullptr;
    }
}

} // namespace
