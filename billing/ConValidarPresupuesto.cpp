/*
 * Shows one patient's pending budget lines as selectable rows and turns the chosen ones into
 * works. The constructor takes the patient from the window that opens it, builds the widgets and
 * loads the list; later changes rebuild the list whole through CargarLineasPendientes. The key of
 * a line travels inside its row: loading stores budget number and concept code in the item, and
 * BotonLineaClick reads them back for trabajos::validarLinea. The button handlers run inside
 * ui::guarded, so BotonLineaClick can refresh the list and then let an error go on.
 */
#include "billing/ConValidarPresupuesto.h"

#include "billing/ConTrabajosConsulta.h"
#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Roles that hold a row's key. They start at Qt::UserRole, the first role Qt leaves to
// applications, so they cannot clash with the item's text.
constexpr int kNumero = Qt::UserRole;
constexpr int kConcepto = Qt::UserRole + 1;

} // namespace

TValidarPresupuesto::TValidarPresupuesto(QWidget* parent)
    : ui::FormBase(QStringLiteral("ValidarPresupuesto"), parent)
{
    setObjectName(QStringLiteral("TValidarPresupuesto"));
    setWindowTitle(QStringLiteral(" Validar Presupuestos"));
    setModal(true);
    claimTable(*Datos->PresupuestosCabecera);
    claimTable(*Datos->Presupuestos);
    // Has to be set before CargarLineasPendientes runs at the end of the constructor, because the
    // pending lines are asked for this patient.
    m_paciente = pacienteDeTrabajos(parent);

    // The rows are text in columns of blanks: a fixed-pitch font keeps them under their labels.
    QFont fija = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 8, 10, 8);
    auto* rotulos = new QHBoxLayout;
    const QFontMetrics medidas(fija);
    // Widths are counted in characters of the list's font: 29 makes the first label as wide as 29
    // zeros. They have to follow the column layout of linea.texto; 0 leaves the last label at its
    // natural width.
    const struct
    {
        const char* texto;
        int caracteres; // characters up to the next column
    } columnas[] = {{"Presupuesto", 29}, {"Trabajo", 24}, {"Descripción", 0}};
    for (const auto& columna : columnas) {
        auto* rotulo = new QLabel(QString::fromUtf8(columna.texto), this);
        if (columna.caracteres > 0)
            rotulo->setFixedWidth(medidas.horizontalAdvance(QString(columna.caracteres, QLatin1Char('0'))));
        rotulos->addWidget(rotulo);
    }
    rotulos->addStretch();
    raiz->addLayout(rotulos);
    Lista = new QListWidget(this);
    Lista->setObjectName(QStringLiteral("Lista"));
    Lista->setFont(fija);
    Lista->setSelectionMode(QAbstractItemView::MultiSelection);
    Lista->setMinimumSize(600, 260);
    raiz->addWidget(Lista, 1);

    auto* fila = new QHBoxLayout;
    BotonLinea = ui::addFunctionKeyButton(this, fila, QStringLiteral("BotonLinea"),
                                          QStringLiteral("Validar Línea/s"), QKeySequence(Qt::Key_F9));
    BotonTodo = ui::addFunctionKeyButton(this, fila, QStringLiteral("BotonTodo"),
                                         QStringLiteral("Seleccionar todas"), QKeySequence(Qt::Key_F12));
    fila->addStretch();
    BotonSalir = ui::addFunctionKeyButton(this, fila, QStringLiteral("BotonSalir"), QStringLiteral("Salir"),
                                          QKeySequence(Qt::Key_Escape));
    raiz->addLayout(fila);
    connect(BotonLinea, &QPushButton::clicked, this, ui::guarded([this] { BotonLineaClick(); }));
    connect(BotonTodo, &QPushButton::clicked, this, ui::guarded([this] { BotonTodoClick(); }));
    connect(BotonSalir, &QPushButton::clicked, this, ui::guarded([this] { BotonSalirClick(); }));

    CargarLineasPendientes();
}

TValidarPresupuesto::~TValidarPresupuesto() = default;

void TValidarPresupuesto::CargarLineasPendientes()
{
    Lista->clear();
    for (const trabajos::LineaPendiente& linea : trabajos::lineasPendientes(*Datos, m_paciente)) {
        // Giving Lista as parent appends the item and hands its ownership to the list, whose
        // clear() deletes it on the next load.
        auto* fila = new QListWidgetItem(linea.texto, Lista);
        fila->setData(kNumero, linea.numero);
        fila->setData(kConcepto, linea.concepto);
    }
}

void TValidarPresupuesto::BotonLineaClick()
{
    // The keys are copied in row order before the first work is written, so the loop below does
    // not depend on the items.
    std::vector<std::pair<QString, int>> elegidas;
    for (int i = 0; i < Lista->count(); ++i)
        if (Lista->item(i)->isSelected())
            elegidas.emplace_back(Lista->item(i)->data(kNumero).toString(),
                                  Lista->item(i)->data(kConcepto).toInt());
    if (elegidas.empty()) {
        MensajeInformacion->PonerMensaje(Lista->count() > 0 ? 142 : 143);
        MensajeInformacion->ShowModal();
        return;
    }
    // Each line is its own step: what was validated before an error stays; the list shows what
    // is still pending.
    try {
        // With three rows chosen and an error on the second, the first stays validated, the third
        // is not tried, and the list is reloaded before the error goes on.
        for (const auto& [numero, concepto] : elegidas)
            trabajos::validarLinea(*Datos, m_paciente, numero, concepto);
    } catch (...) {
        CargarLineasPendientes();
        throw;
    }
    CargarLineasPendientes();
}

void TValidarPresupuesto::BotonTodoClick()
{
    if (Lista->count() > 0)
        Lista->selectAll();
}

void TValidarPresupuesto::BotonSalirClick()
{
    close();
}

} // namespace velmora
