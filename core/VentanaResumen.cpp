/*
 * Builds a modal dialog for summary listings out of the parts a derived window asks for, and
 * prints the result. The constructor puts the output frame on the left and an empty column on the
 * right; grupo adds boxes to that column, fecha and rango fill the rows of a box, and mostrar
 * closes the column. The frame's print command reaches the derived BotonImprimirClick, which can
 * finish through imprimirResumen. The combos made by rango are kept in m_rangos so that
 * FormKeyDown can tell whether Esc belongs to an open list.
 */
#include "core/VentanaResumen.h"

#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/ReglasDatos.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"
#include "platform/ui/ListingFrame.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

TVentanaResumen::TVentanaResumen(const QString& formulario, QWidget* parent)
    : ui::FormBase(formulario, parent)
{
    setModal(true);
    auto* raiz = new QHBoxLayout(this);
    Opciones = new ui::ListingFrame(this);
    raiz->addWidget(Opciones);
    m_columna = new QVBoxLayout;
    raiz->addLayout(m_columna, 1);
    Opciones->connectCommands(this, [this] { BotonImprimirClick(); });
}

QGroupBox* TVentanaResumen::grupo(const char* nombre, const QString& titulo)
{
    auto* caja = new QGroupBox(titulo, this);
    caja->setObjectName(QString::fromLatin1(nombre));
    // The grid installs itself on the box, which owns it from then on. fecha and rango cast
    // grupo->layout() to QGridLayout without a check, so a box passed to them must come from here
    // or carry a grid of its own.
    new QGridLayout(caja);
    m_columna->addWidget(caja);
    return caja;
}

ui::DateEdit* TVentanaResumen::fecha(QGroupBox* grupo, int fila, const char* nombre, const QString& texto)
{
    return ui::addDateRow(grupo, static_cast<QGridLayout*>(grupo->layout()), fila,
                          QString::fromLatin1(nombre), texto, QDate::currentDate());
}

ui::DBLookupComboBox* TVentanaResumen::rango(QGroupBox* grupo, int fila, const char* nombre,
                                             const QString& texto, db::DataSource* fuente,
                                             const QString& campo, db::DataSource* lista,
                                             const QString& clave, const QString& muestra)
{
    auto* combo = new ui::DBLookupComboBox(grupo);
    combo->setObjectName(QString::fromLatin1(nombre));
    combo->setDataSource(fuente);
    combo->setDataField(campo);
    combo->setListSource(lista);
    combo->setLookupField(clave);
    combo->setLookupDisplay(muestra);
    combo->setMaxVisibleItems(8);
    combo->setMinimumWidth(140);
    auto* etiqueta = new QLabel(texto, grupo);
    etiqueta->setBuddy(combo);
    auto* rejilla = static_cast<QGridLayout*>(grupo->layout());
    rejilla->addWidget(etiqueta, fila, 0);
    rejilla->addWidget(combo, fila, 1);
    // FormKeyDown looks for open lists in m_rangos alone; a combo built without this method keeps
    // its list out of the Esc handling.
    m_rangos.push_back(combo);
    return combo;
}

QCheckBox* TVentanaResumen::mostrar(const QString& texto, QGroupBox* grupo)
{
    BMostrar = new QCheckBox(texto, grupo ? static_cast<QWidget*>(grupo) : this);
    BMostrar->setObjectName(QStringLiteral("BMostrar"));
    if (grupo)
        grupo->layout()->addWidget(BMostrar);
    else
        m_columna->addWidget(BMostrar);
    // The stretch takes the height left over, so a group added after this call would land below
    // the gap: call mostrar once, after the last grupo.
    m_columna->addStretch();
    return BMostrar;
}

void TVentanaResumen::describir(std::initializer_list<std::pair<QWidget*, const char*>> textos)
{
    for (const auto& [control, texto] : textos)
        ui::InformationMode::setDescription(control, QString::fromUtf8(texto));
}

void TVentanaResumen::imprimirResumen(bool hayFilas, const PrepararResumen& preparar)
{
    if (!hayFilas) {
        MensajeInformacion->PonerMensaje(94);
        MensajeInformacion->ShowModal();
        return;
    }
    report::Report informe;
    // BMostrar is read here, so the window must have called mostrar before it prints any rows.
    preparar(informe, *Datos->Empresas, sinDatosEmpresa(*Datos), BMostrar->isChecked(),
             activo(TresDecimales));
    informe.setDeviceType(Opciones->outputDevice());
    informe.print(this);
}

bool TVentanaResumen::FormKeyDown(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape)
        return false;
    for (ui::DBLookupComboBox* combo : m_rangos)
        if (combo->view() && combo->view()->isVisible()) {
            combo->hidePopup();
            Opciones->BotonSalir->setFocus(Qt::OtherFocusReason);
            return true;
        }
    // With no list open, Esc is left unhandled here, as the other keys are.
    return false;
}

} // namespace velmora
