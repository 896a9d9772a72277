#include "billing/ConBuscarPresupuesto.h"

#include "billing/ConNuevaTarifa.h"
#include "core/ConMensajeInformacion.h"
#include "core/Consultas.h"
#include "core/Datos.h"
#include "platform/db/Query.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace velmora {

using presupuestos::Argumento;

namespace {

const struct
{
    Argumento argumento;
    const char* titulo;
} kOpciones[] = {
    {Argumento::FechaPresupuesto, "Fecha &Presupuesto"},
    {Argumento::FechaValidez, "Fecha &Validez"},
    {Argumento::Numero, "&Número Presupuesto"},
    {Argumento::CodigoPaciente, "&Código Paciente"},
    {Argumento::Total, "Importe Total"},
    {Argumento::Usuario, "Usuario"},
};

bool esFecha(Argumento argumento)
{
    return argumento == Argumento::FechaPresupuesto || argumento == Argumento::FechaValidez;
}

} // namespace

TBuscarPresupuesto::TBuscarPresupuesto(QWidget* parent)
    : MarcoBusqueda(QStringLiteral("BuscarPresupuesto"), QStringLiteral("TBuscarPresupuesto"),
                    QStringLiteral(" Búsqueda de Presupuestos"),
                    QStringLiteral(" Seleccione el argumento de Búsqueda "), parent)
{
    claimTable(*Datos->Busquedas);

    auto* caja = static_cast<QVBoxLayout*>(GroupBox1->layout());
    caja->removeWidget(Edit1);
    auto* fila = new QHBoxLayout;
    caja->addLayout(fila);
    auto* opciones = new QVBoxLayout;
    fila->addLayout(opciones);
    for (const auto& opcion : kOpciones) {
        auto* boton = new QRadioButton(QString::fromUtf8(opcion.titulo), GroupBox1);
        boton->setObjectName(QStringLiteral("Opcion%1").arg(Opciones.size() + 1));
        opciones->addWidget(boton);
        Opciones << boton;
        connect(boton, &QRadioButton::clicked, this,
                [this, argumento = opcion.argumento] { elegirOpcion(argumento); });
    }
    auto* entradas = new QVBoxLayout;
    fila->addLayout(entradas, 1);
    Calendario = new ui::DateEdit(GroupBox1);
    Calendario->setObjectName(QStringLiteral("Calendario"));
    Calendario->setDate(QDate::currentDate());
    CurrencyEdit1 = new CampoPrecio(GroupBox1);
    CurrencyEdit1->setObjectName(QStringLiteral("CurrencyEdit1"));
    CurrencyEdit1->ponerDecimales(QStringLiteral(",0.00"));
    CurrencyEdit1->ponerPrecio(0);
    for (QWidget* entrada : std::initializer_list<QWidget*>{Edit1, Calendario, CurrencyEdit1})
        entradas->addWidget(entrada);
    entradas->addStretch();

    const QStringList columnas{QStringLiteral("NUMERO_PRESUPUESTO"), QStringLiteral("FECHA_PRESUPUESTO"),
                               QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("DOCTOR"),
                               QStringLiteral("TOTAL")};
    Lista = crearResultados(new ModeloResultados(columnas.first(), columnas, this),
                            Datos->BusquedasBUSCAR_PRESUPUESTO, {70, 80, 80, 110, 90});
    setTabOrder(CurrencyEdit1, BotonBuscar);
    elegirOpcion(Argumento::FechaPresupuesto);
}

TBuscarPresupuesto::~TBuscarPresupuesto() = default;

void TBuscarPresupuesto::elegirOpcion(Argumento argumento)
{
    for (size_t i = 0; i < std::size(kOpciones); ++i)
        if (kOpciones[i].argumento == argumento)
            Opciones[int(i)]->setChecked(true);
    QWidget* elegida = esFecha(argumento)              ? static_cast<QWidget*>(Calendario)
                       : argumento == Argumento::Total ? static_cast<QWidget*>(CurrencyEdit1)
                                                       : static_cast<QWidget*>(Edit1);
    for (QWidget* entrada : std::initializer_list<QWidget*>{Edit1, Calendario, CurrencyEdit1}) {
        entrada->setVisible(entrada == elegida);
        entrada->setEnabled(entrada == elegida);
    }
    elegida->setFocus();
}

Argumento TBuscarPresupuesto::argumentoElegido() const
{
    for (int i = 0; i < Opciones.size(); ++i)
        if (Opciones[i]->isChecked())
            return kOpciones[i].argumento;
    return Argumento::FechaPresupuesto;
}

QWidget* TBuscarPresupuesto::entradaVisible() const
{
    if (!Edit1->isHidden())
        return Edit1;
    if (!Calendario->isHidden())
        return Calendario;
    return CurrencyEdit1;
}

void TBuscarPresupuesto::BotonBuscarClick()
{
    const Argumento argumento = argumentoElegido();
    presupuestos::ValorBuscado valor;
    valor.texto = Edit1->text();
    if (esFecha(argumento)) {
        Calendario->checkValidDate();
        valor.fecha = Calendario->date();
    }
    if (argumento == Argumento::Total) {
        if (!CurrencyEdit1->leerTecleado()) {
            CurrencyEdit1->setFocus(Qt::OtherFocusReason);
            return;
        }
        valor.total = CurrencyEdit1->value();
        valor.decimales = CurrencyEdit1->decimalPlaces();
    }
    db::Query& consulta = *Consultas->CPresupuestosCabecera;
    vaciarResultados();
    const bool encontrados = presupuestos::buscarPresupuestos(consulta, argumento, valor);
    mostrarResultados(consulta);
    if (!encontrados) {
        MensajeInformacion->PonerMensaje(157);
        MensajeInformacion->ShowModal();
        entradaVisible()->setFocus();
        return;
    }
    Lista->setFocus();
}

void TBuscarPresupuesto::FormClose()
{
    vaciarResultados();
    Consultas->CPresupuestosCabecera->Close();
}

} // namespace velmora
