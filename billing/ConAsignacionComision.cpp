/*
 * Shows the commission percentages of one tariff row in a modal grid and decides on closing
 * whether the changes stay. Edits go straight to the ComisionesDoctores rows, so cancelling means
 * putting old values back, not dropping unsaved ones. The buttons only set ComisionAceptada and
 * end the dialog; FormClose reads that flag and does the restoring. The company, tariff and
 * commission tables must already stand on the right rows when the window is built.
 */
#include "billing/ConAsignacionComision.h"

#include "billing/BotonesDialogo.h"
#include "billing/Tarifas.h"
#include "core/Datos.h"
#include "platform/db/Table.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DialogRunner.h"

#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <tuple>

namespace velmora {

quint8 ComisionAceptada = 0;

namespace {

const QString kFormulario = QStringLiteral("AsignacionComision");

} // namespace

TAsignacionComision::TAsignacionComision(QWidget* parent) : ui::FormBase(kFormulario, parent)
{
    setObjectName(QStringLiteral("TAsignacionComision"));
    setWindowTitle(QStringLiteral(" Asignación de comisiones a doctores"));
    setModal(true);
    // Cleared before anything is shown, so a close that never passes through BotonAceptarClick
    // counts as a cancel.
    ComisionAceptada = 0;
    construir();
}

TAsignacionComision::~TAsignacionComision() = default;

void TAsignacionComision::construir()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 8, 10, 8);
    raiz->setSpacing(8);

    auto* cabecera = new QGridLayout;
    EtiquetaCompania = new QLabel(QStringLiteral("Compañía"), this);
    EtiquetaCompania->setObjectName(QStringLiteral("EtiquetaCompania"));
    CampoCompania = new ui::DBEdit(Datos->CompaniasSource, QStringLiteral("NOMBRE"), this);
    CampoCompania->setObjectName(QStringLiteral("CampoCompania"));
    CampoCompania->setReadOnly(true);
    CampoCompania->setFocusPolicy(Qt::NoFocus);
    EtiquetaConcepto = new QLabel(QStringLiteral("Concepto"), this);
    EtiquetaConcepto->setObjectName(QStringLiteral("EtiquetaConcepto"));
    CampoConcepto = new ui::DBEdit(Datos->TarifasCompaniasSource, QStringLiteral("NOMBRE_PRUEBA"), this);
    CampoConcepto->setObjectName(QStringLiteral("CampoConcepto"));
    CampoConcepto->setReadOnly(true);
    CampoConcepto->setFocusPolicy(Qt::NoFocus);
    cabecera->addWidget(EtiquetaCompania, 0, 0);
    cabecera->addWidget(CampoCompania, 0, 1);
    cabecera->addWidget(EtiquetaConcepto, 1, 0);
    cabecera->addWidget(CampoConcepto, 1, 1);
    raiz->addLayout(cabecera);

    Rejilla = new ui::DBGrid(this);
    Rejilla->setObjectName(QStringLiteral("Rejilla"));
    Rejilla->setColumns(
        {ui::GridColumn{QStringLiteral("NOMBRE_DOCTOR"), QStringLiteral("Doctor"), QString(), 320, true},
         ui::GridColumn{QStringLiteral("COMISION"), QStringLiteral("Comisión %"), QString(), 100}});
    Rejilla->setDataSource(Datos->ComisionesDoctoresSource);
    // Typing starts switched off; RejillaColEnter turns it on when the current cell moves to an
    // editable column.
    Rejilla->setEditing(false);
    Rejilla->horizontalHeader()->setStretchLastSection(true);
    // The signal also comes on row changes, where the column is simply evaluated again. When no
    // cell is current the index is invalid and its column is -1, which turns editing off.
    connect(Rejilla->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& actual) { RejillaColEnter(actual.column()); });
    raiz->addWidget(Rejilla, 1);

    // The tie follows the order of the captions: the first button returned is the accept one, the
    // second the cancel one.
    std::tie(BotonAceptar, BotonCancelar) = anadirBotonesDialogo(
        this, raiz, QStringLiteral("&Aceptar"), QStringLiteral("&Cancelar"), [this] { BotonAceptarClick(); },
        [this] { BotonCancelarClick(); });

    resize(520, 360);
}

void TAsignacionComision::RejillaColEnter(int columna)
{
    // Column 0 (Doctor) gives false and column 1 (Comisión %) gives true. A column inserted before
    // the doctor's name would make the name editable.
    Rejilla->setEditing(columna > 0);
}

void TAsignacionComision::BotonAceptarClick()
{
    // A percentage still in the grid's editor is written first; one that is no number keeps the
    // editor open and the dialog with it.
    if (auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        editor && Rejilla->viewport()->isAncestorOf(editor)) {
        if (!leerImporte(editor->text())) {
            ui::DialogRunner::message(QMessageBox::Warning, this, windowTitle(),
                                      textoNumeroErroneo(editor->text()));
            editor->setFocus(Qt::OtherFocusReason);
            return;
        }
        // Moving the focus to the grid takes it away from the editor, so the typed text reaches
        // the row before the post below.
        Rejilla->setFocus(Qt::OtherFocusReason);
    }
    db::Table& comisiones = *Datos->ComisionesDoctores;
    // A range without rows has nothing to post. If Edit or Post throws, the lines after it are not
    // reached: the dialog stays open with ComisionAceptada still 0, and a later cancel still
    // restores the percentages.
    if (!comisiones.IsEmpty()) {
        comisiones.Edit();
        comisiones.Post();
    }
    ComisionAceptada = 1;
    accept();
}

void TAsignacionComision::BotonCancelarClick()
{
    // Nothing is restored here. The flag is reset before reject so that FormClose finds 0 when the
    // dialog ends.
    ComisionAceptada = 0;
    reject();
}

void TAsignacionComision::FormClose()
{
    // Only the rows of the tariff row the window prepared are put back, never the whole table.
    db::Table& comisiones = *Datos->ComisionesDoctores;
    if (ComisionAceptada == 0 && comisiones.rangeActive())
        restaurarComisiones(comisiones);
}

} // namespace velmora
