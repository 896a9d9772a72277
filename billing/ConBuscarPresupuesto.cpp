/*
 * Searches budgets by one of six arguments and lists the matches. A single table ties each radio
 * button to its argument, and the position in it is the index exchanged with the base class.
 * Choosing a button switches the input shown; searching reads that input into a ValorBuscado, runs
 * the shared CPresupuestosCabecera query and passes the outcome to terminarBusqueda. The query
 * stays open between searches and is closed with the window.
 */
#include "billing/ConBuscarPresupuesto.h"

#include "billing/ConNuevaTarifa.h"
#include "core/ConMensajeInformacion.h"
#include "core/Consultas.h"
#include "core/Datos.h"
#include "platform/db/Query.h"
#include "platform/ui/DateEdit.h"

#include <QLineEdit>

namespace velmora {

using presupuestos::Argumento;

namespace {

// The order here is the order of the radio buttons, since titulos() builds the captions from it
// and the index of a button is used directly to look up its argument. A new choice needs only a
// row here, plus a case in elegirOpcionEn if it is not typed as text.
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

QStringList titulos()
{
    QStringList lista;
    for (const auto& opcion : kOpciones)
        lista << QString::fromUtf8(opcion.titulo);
    return lista;
}

} // namespace

// The amount field is created here because the base constructor already needs it, and a base is
// built before the derived class's own members. The private constructor then receives the one
// pointer for both uses.
TBuscarPresupuesto::TBuscarPresupuesto(QWidget* parent)
    : TBuscarPresupuesto(new CampoPrecio, parent)
{
}

TBuscarPresupuesto::TBuscarPresupuesto(CampoPrecio* importe, QWidget* parent)
    : MarcoBusquedaArgumentos(QStringLiteral("BuscarPresupuesto"), QStringLiteral("TBuscarPresupuesto"),
                              QStringLiteral(" Búsqueda de Presupuestos"), titulos(), importe, parent),
      CurrencyEdit1(importe)
{
    claimTable(*Datos->Busquedas);
    CurrencyEdit1->setObjectName(QStringLiteral("CurrencyEdit1"));
    CurrencyEdit1->ponerDecimales(QStringLiteral(",0.00"));
    CurrencyEdit1->ponerPrecio(0);

    const QStringList columnas{QStringLiteral("NUMERO_PRESUPUESTO"), QStringLiteral("FECHA_PRESUPUESTO"),
                               QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("DOCTOR"),
                               QStringLiteral("TOTAL")};
    // The budget number is both the key of the list and its first visible column. The five widths
    // follow the order of `columnas`, so number gets 70 and total 90.
    crearLista(new ModeloResultados(columnas.first(), columnas, this), Datos->BusquedasBUSCAR_PRESUPUESTO,
               {70, 80, 80, 110, 90});
    elegirOpcion(Argumento::FechaPresupuesto);
}

TBuscarPresupuesto::~TBuscarPresupuesto() = default;

void TBuscarPresupuesto::elegirOpcion(Argumento argumento)
{
    for (size_t i = 0; i < std::size(kOpciones); ++i)
        if (kOpciones[i].argumento == argumento)
            elegirOpcionEn(int(i));
}

void TBuscarPresupuesto::elegirOpcionEn(int indice)
{
    const Argumento argumento = kOpciones[indice].argumento;
    // Index 1 (validity date) shows the date input, index 4 (total) the amount, and index 2
    // (number) falls through to the text box.
    mostrarOpcion(indice, esFecha(argumento)              ? Entrada::Fecha
                          : argumento == Argumento::Total ? Entrada::Importe
                                                          : Entrada::Texto);
}

void TBuscarPresupuesto::BotonBuscarClick()
{
    const Argumento argumento = kOpciones[opcionElegida()].argumento;
    presupuestos::ValorBuscado valor;
    valor.texto = Edit1->text();
    if (esFecha(argumento)) {
        Calendario->checkValidDate();
        valor.fecha = Calendario->date();
    }
    if (argumento == Argumento::Total) {
        // An amount that cannot be read ends the search here, before the list is emptied, so the
        // results of the previous search stay on screen.
        if (!CurrencyEdit1->leerTecleado()) {
            CurrencyEdit1->setFocus(Qt::OtherFocusReason);
            return;
        }
        valor.total = CurrencyEdit1->value();
        valor.decimales = CurrencyEdit1->decimalPlaces();
    }
    db::Query& consulta = *Consultas->CPresupuestosCabecera;
    // The old rows go before the query is run again, so the list does not show results of an
    // earlier search if this one throws.
    vaciarResultados();
    const bool encontrados = presupuestos::buscarPresupuestos(consulta, argumento, valor);
    terminarBusqueda(consulta, encontrados, [] { MensajeInformacion->PonerMensaje(157); });
}

void TBuscarPresupuesto::FormClose()
{
    vaciarResultados();
    Consultas->CPresupuestosCabecera->Close();
}

} // namespace velmora
