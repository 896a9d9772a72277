#include "billing/ConResumenPresupuestos.h"

#include "billing/Caja.h"
#include "billing/ResumenPresupuestos.h"
#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/Globales.h"
#include "core/ReglasDatos.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"
#include "platform/ui/ListingFrame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <optional>

namespace velmora {

namespace {

ui::DateEdit* fecha(QGroupBox* grupo, QGridLayout* rejilla, int fila, const QString& nombre,
                    const QString& texto)
{
    auto* caja = new ui::DateEdit(grupo);
    caja->setObjectName(nombre);
    caja->setDate(QDate::currentDate());
    caja->setFixedWidth(120);
    auto* etiqueta = new QLabel(texto, grupo);
    etiqueta->setBuddy(caja);
    rejilla->addWidget(etiqueta, fila, 0);
    rejilla->addWidget(caja, fila, 1);
    return caja;
}

ui::DBLookupComboBox* paciente(QGroupBox* grupo, QGridLayout* rejilla, int fila, const QString& nombre,
                               const QString& campo, const QString& texto)
{
    auto* lista = new ui::DBLookupComboBox(grupo);
    lista->setObjectName(nombre);
    lista->setDataSource(Datos->AuxiliarSource);
    lista->setDataField(campo);
    lista->setListSource(Datos->PacientesSource);
    lista->setLookupField(QStringLiteral("CODIGO_PACIENTE"));
    lista->setLookupDisplay(QStringLiteral("CODIGO_PACIENTE"));
    lista->setMinimumWidth(140);
    auto* etiqueta = new QLabel(texto, grupo);
    etiqueta->setBuddy(lista);
    rejilla->addWidget(etiqueta, fila, 0);
    rejilla->addWidget(lista, fila, 1);
    return lista;
}

} // namespace

TResumenPresupuestos::TResumenPresupuestos(QWidget* parent)
    : ui::FormBase(QStringLiteral("ResumenPresupuestos"), parent)
{
    setObjectName(QStringLiteral("TResumenPresupuestos"));
    setWindowTitle(QStringLiteral(" Resumen de Presupuestos a Pacientes"));
    setModal(true);
    resize(534, 412);
    for (db::Table* tabla : {Datos->Pacientes, Datos->Auxiliar, Datos->Empresas, Datos->PresupuestosCabecera,
                             Datos->Presupuestos})
        claimTable(*tabla);

    auto* raiz = new QHBoxLayout(this);
    Opciones = new ui::ListingFrame(this);
    Opciones->opciones()->setObjectName(QStringLiteral("LMDGroupBox4"));
    ui::InformationMode::setDescription(
        Opciones->opciones(), QStringLiteral("Seleccione cómo desea imprimir el listado: por pantalla, por "
                                             "impresora, como documento excel o como documento .pdf"));
    raiz->addWidget(Opciones);
    auto* derecha = new QVBoxLayout;
    raiz->addLayout(derecha, 1);

    LMDGroupBox6 = new QGroupBox(QStringLiteral(" Rango de Fechas Prespuesto "), this);
    LMDGroupBox6->setObjectName(QStringLiteral("LMDGroupBox6"));
    auto* fechas = new QGridLayout(LMDGroupBox6);
    Calendario1 = fecha(LMDGroupBox6, fechas, 0, QStringLiteral("Calendario1"), QStringLiteral("De"));
    Calendario2 = fecha(LMDGroupBox6, fechas, 1, QStringLiteral("Calendario2"), QStringLiteral("A"));
    derecha->addWidget(LMDGroupBox6);

    LMDGroupBox1 = new QGroupBox(QStringLiteral(" Rango de Fechas Validez "), this);
    LMDGroupBox1->setObjectName(QStringLiteral("LMDGroupBox1"));
    auto* validez = new QGridLayout(LMDGroupBox1);
    BValidez = new QCheckBox(QStringLiteral("Validez"), LMDGroupBox1);
    BValidez->setObjectName(QStringLiteral("BValidez"));
    validez->addWidget(BValidez, 0, 2);
    Calendario3 = fecha(LMDGroupBox1, validez, 0, QStringLiteral("Calendario3"), QStringLiteral("De"));
    Calendario4 = fecha(LMDGroupBox1, validez, 1, QStringLiteral("Calendario4"), QStringLiteral("A"));
    derecha->addWidget(LMDGroupBox1);

    LMDGroupBox2 = new QGroupBox(QStringLiteral(" Pacientes "), this);
    LMDGroupBox2->setObjectName(QStringLiteral("LMDGroupBox2"));
    auto* pacientes = new QGridLayout(LMDGroupBox2);
    DePaciente = paciente(LMDGroupBox2, pacientes, 0, QStringLiteral("DePaciente"),
                          QStringLiteral("DE_PACIENTE"), QStringLiteral("De"));
    APaciente = paciente(LMDGroupBox2, pacientes, 1, QStringLiteral("APaciente"),
                         QStringLiteral("A_PACIENTE"), QStringLiteral("A"));
    derecha->addWidget(LMDGroupBox2);

    BMostrar = new QCheckBox(QStringLiteral("&Mostrar Líneas Presupuesto"), this);
    BMostrar->setObjectName(QStringLiteral("BMostrar"));
    derecha->addWidget(BMostrar);
    derecha->addStretch();

    const struct
    {
        QWidget* control;
        const char* texto;
    } descripciones[] = {
        {LMDGroupBox6,
         "Seleccione el rango de fechas de prespuesto por las que quiera obtener el listado resumen."},
        {LMDGroupBox1, "Seleccione el rango de fechas de validez del presupuesto por las que quiera obtener "
                       "el listado resumen."},
        {LMDGroupBox2, "Seleccione el rango de pacientes por los que quiera obtener el listado resumen."},
        {BMostrar, "Pinche aquí para mostrar las lineas de cada Presupuesto."},
        {Opciones->BotonImprimir,
         "Botón utilizado para imprimir el listado. La tecla de función asignada es F3"},
        {Opciones->BotonSalir,
         "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC"},
    };
    for (const auto& d : descripciones)
        ui::InformationMode::setDescription(d.control, QString::fromUtf8(d.texto));

    // The range of every patient: from the lowest code to the highest.
    const auto [primero, ultimo] = presupuestos::pacientesExtremos(*Datos);
    db::Table& auxiliar = *Datos->Auxiliar;
    if (auxiliar.IsEmpty())
        auxiliar.Append();
    else
        auxiliar.Edit();
    Datos->AuxiliarDE_PACIENTE->setValue(primero.isEmpty() ? QVariant() : primero);
    Datos->AuxiliarA_PACIENTE->setValue(ultimo.isEmpty() ? QVariant() : ultimo);
    auxiliar.Post();

    BValidezClick();
    connect(BValidez, &QCheckBox::toggled, this, [this] { BValidezClick(); });
    connect(Opciones->BotonImprimir, &QAbstractButton::clicked, this,
            ui::guarded([this] { BotonImprimirClick(); }));
    connect(Opciones->BotonSalir, &QAbstractButton::clicked, this, [this] { close(); });
    Calendario1->setFocus();
}

void TResumenPresupuestos::BValidezClick()
{
    LMDGroupBox6->setEnabled(!BValidez->isChecked());
    for (QWidget* caja : std::initializer_list<QWidget*>{Calendario3, Calendario4})
        caja->setEnabled(BValidez->isChecked());
}

void TResumenPresupuestos::BotonImprimirClick()
{
    if (ui::InformationMode::intercept(Opciones->BotonImprimir))
        return;
    const bool validez = BValidez->isChecked();
    ui::DateEdit* cajas[2] = {validez ? Calendario3 : Calendario1, validez ? Calendario4 : Calendario2};
    std::optional<QDate> dias[2];
    for (int i = 0; i < 2; ++i) {
        dias[i] = caja::leerFecha(cajas[i]->dateText());
        if (!dias[i]) {
            ui::DialogRunner::message(QMessageBox::Warning, this, windowTitle(),
                                      caja::textoFechaNoValida(cajas[i]->dateText()));
            cajas[i]->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    db::Table& auxiliar = *Datos->Auxiliar;
    if (editando(auxiliar))
        auxiliar.Post();
    const presupuestos::RangoResumen rango{.dePaciente = Datos->AuxiliarDE_PACIENTE->AsString(),
                                           .aPaciente = Datos->AuxiliarA_PACIENTE->AsString(),
                                           .desde = *dias[0],
                                           .hasta = *dias[1],
                                           .validez = validez};
    presupuestos::ResumenPresupuestos resumen(*Datos);
    if (!resumen.seleccionar(rango)) {
        MensajeInformacion->PonerMensaje(94);
        MensajeInformacion->ShowModal();
        return;
    }
    report::Report informe;
    resumen.preparar(informe, *Datos->Empresas, sinDatosEmpresa(*Datos), BMostrar->isChecked(),
                     activo(TresDecimales));
    informe.setDeviceType(Opciones->outputDevice());
    informe.print(this);
}

} // namespace velmora
