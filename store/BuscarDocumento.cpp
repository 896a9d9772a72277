#include "store/BuscarDocumento.h"

#include "core/ConMensajeInformacion.h"
#include "core/Consultas.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "platform/db/Query.h"
#include "platform/ui/CurrencyEdit.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <utility>

namespace velmora {

using almacen::ArgumentoDocumento;

TBuscarDocumento::TBuscarDocumento(DescripcionBusqueda descripcion, QWidget* parent)
    : MarcoBusqueda(descripcion.formulario, descripcion.clase, descripcion.titulo,
                    QStringLiteral(" Seleccione el argumento de Búsqueda "), parent),
      m_descripcion(std::move(descripcion))
{
    claimTable(*Datos->Busquedas);

    // The choices on the left, the input of the chosen one on the right.
    auto* caja = static_cast<QVBoxLayout*>(GroupBox1->layout());
    caja->removeWidget(Edit1);
    auto* fila = new QHBoxLayout;
    caja->addLayout(fila);
    auto* opciones = new QVBoxLayout;
    fila->addLayout(opciones);
    for (const OpcionBusqueda& opcion : m_descripcion.opciones) {
        auto* boton = new QRadioButton(opcion.titulo, GroupBox1);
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
    CurrencyEdit1 = new ui::CurrencyEdit(GroupBox1);
    CurrencyEdit1->setObjectName(QStringLiteral("CurrencyEdit1"));
    const bool tres = m_descripcion.importeTresDecimales && activo(TresDecimales);
    CurrencyEdit1->setDecimalPlaces(tres ? 3 : 2);
    CurrencyEdit1->setDisplayFormat(tres ? QStringLiteral(",0.000") : QStringLiteral("0.00;-0.00"));
    for (QWidget* entrada : std::initializer_list<QWidget*>{Edit1, Calendario, CurrencyEdit1})
        entradas->addWidget(entrada);
    entradas->addStretch();

    Lista =
        crearResultados(new ModeloResultados(m_descripcion.columnas.value(0), m_descripcion.columnas, this),
                        Datos->*m_descripcion.elegido, m_descripcion.anchos);
    setTabOrder(CurrencyEdit1, BotonBuscar);
    elegirOpcion(ArgumentoDocumento::Fecha);
}

TBuscarDocumento::~TBuscarDocumento() = default;

void TBuscarDocumento::elegirOpcion(ArgumentoDocumento argumento)
{
    for (size_t i = 0; i < m_descripcion.opciones.size(); ++i)
        if (m_descripcion.opciones[i].argumento == argumento)
            Opciones[int(i)]->setChecked(true);
    QWidget* elegida = argumento == ArgumentoDocumento::Fecha   ? static_cast<QWidget*>(Calendario)
                       : argumento == ArgumentoDocumento::Total ? static_cast<QWidget*>(CurrencyEdit1)
                                                                : static_cast<QWidget*>(Edit1);
    for (QWidget* entrada : std::initializer_list<QWidget*>{Edit1, Calendario, CurrencyEdit1}) {
        entrada->setVisible(entrada == elegida);
        entrada->setEnabled(entrada == elegida);
    }
    elegida->setFocus();
}

ArgumentoDocumento TBuscarDocumento::argumentoElegido() const
{
    for (int i = 0; i < Opciones.size(); ++i)
        if (Opciones[i]->isChecked())
            return m_descripcion.opciones[size_t(i)].argumento;
    return ArgumentoDocumento::Fecha;
}

QWidget* TBuscarDocumento::entradaVisible() const
{
    if (!Edit1->isHidden())
        return Edit1;
    if (!Calendario->isHidden())
        return Calendario;
    return CurrencyEdit1;
}

void TBuscarDocumento::BotonBuscarClick()
{
    const ArgumentoDocumento argumento = argumentoElegido();
    almacen::ValorBuscado valor;
    valor.texto = Edit1->text();
    if (argumento == ArgumentoDocumento::Fecha) {
        Calendario->checkValidDate();
        valor.fecha = Calendario->date();
    }
    if (argumento == ArgumentoDocumento::Total) {
        CurrencyEdit1->readText();
        valor.total = CurrencyEdit1->value();
        valor.decimales = CurrencyEdit1->decimalPlaces();
    }
    db::Query& consulta = *(Consultas->*m_descripcion.consulta);
    vaciarResultados();
    const bool encontrados =
        almacen::buscarDocumentos(*Datos, consulta, *m_descripcion.tipo, argumento, valor);
    mostrarResultados(consulta);
    if (!encontrados) {
        m_descripcion.ponerSinResultado();
        MensajeInformacion->ShowModal();
        entradaVisible()->setFocus();
        return;
    }
    Lista->setFocus();
}

void TBuscarDocumento::FormClose()
{
    vaciarResultados();
    (Consultas->*m_descripcion.consulta)->Close();
}

} // namespace velmora
