/*
 * Builds a modal window that prints one of two catalogue listings, materials or suppliers, from a
 * description given by the derived class. The constructor picks the matching shared query and
 * opens it, and builds the kind and order groups. Printing turns the two choices into a
 * ListadoCatalogo, opens the query for it and, if that succeeds, fills a report and sends it to
 * the chosen output. Closing the window closes the query.
 */
#include "store/VentanaListadoCatalogo.h"

#include "core/ConMensajeInformacion.h"
#include "core/Consultas.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/ReglasDatos.h"
#include "platform/report/Report.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"
#include "platform/ui/ListingFrame.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velmora {

// The leading letter of the class name is dropped for the base class, so "TListadoMateriales"
// becomes "ListadoMateriales", while the object name keeps it whole.
TVentanaListadoCatalogo::TVentanaListadoCatalogo(const Descripcion& d, QWidget* parent)
    : ui::FormBase(QString::fromLatin1(d.clase).mid(1), parent), m_catalogo(d.catalogo),
      m_consulta(d.catalogo == almacen::Catalogo::Materiales ? Consultas->CMateriales
                                                             : Consultas->CProveedores)
{
    setObjectName(QString::fromLatin1(d.clase));
    setModal(true);
    claimTable(*Datos->Busquedas);
    claimTable(*Datos->Empresas);
    m_consulta->Open();

    auto* raiz = new QHBoxLayout(this);
    Opciones = new ui::ListingFrame(this);
    raiz->addWidget(Opciones);
    auto* derecha = new QVBoxLayout;
    raiz->addLayout(derecha, 1);
    LMDGroupBox1 = new ui::ChoiceGroup(
        QStringLiteral(" Imprimir"), {QString::fromUtf8(d.primera), QString::fromUtf8(d.segunda)},
        {QString::fromLatin1(d.nombrePrimera), QString::fromLatin1(d.nombreSegunda)}, this);
    LMDGroupBox1->setObjectName(QStringLiteral("LMDGroupBox1"));
    derecha->addWidget(LMDGroupBox1);
    LMDGroupBox8 = new ui::ChoiceGroup(QStringLiteral(" Ordenado por ... "),
                                       {QStringLiteral("&Código "), QString::fromUtf8(d.descripcion)},
                                       {QStringLiteral("Codigo"), QStringLiteral("Descripcion")}, this);
    LMDGroupBox8->setObjectName(QStringLiteral("LMDGroupBox8"));
    derecha->addWidget(LMDGroupBox8);
    derecha->addStretch();

    const struct
    {
        QWidget* control;
        const char* texto;
    } descripciones[] = {
        {LMDGroupBox1, d.ayudaClase},
        {LMDGroupBox8, "Seleccione como quiere ver el informe ordenado: Por Código o por Descripción"},
    };
    for (const auto& c : descripciones)
        ui::InformationMode::setDescription(c.control, QString::fromUtf8(c.texto));

    if (activo(ModoDental)) {
        setWindowTitle(QString::fromUtf8(d.tituloDental));
        resize(489, 298);
    } else {
        // One kind only: consumables, or plain suppliers.
        setWindowTitle(QString::fromUtf8(d.titulo));
        LMDGroupBox1->setVisible(false);
        // The hidden group still decides the kind, because listado() reads it in both modes.
        // Materials take choice 0, which gives false there, and suppliers take choice 1, which
        // gives true.
        LMDGroupBox1->setChoice(d.catalogo == almacen::Catalogo::Materiales ? 0 : 1);
        resize(489, 263);
    }
    Opciones->connectCommands(this, [this] { BotonImprimirClick(); });
}

almacen::ListadoCatalogo TVentanaListadoCatalogo::listado() const
{
    return {m_catalogo, LMDGroupBox1->choice() == 1, LMDGroupBox8->choice() == 1};
}

void TVentanaListadoCatalogo::BotonImprimirClick()
{
    // Taken once, so the query and the report are prepared from the same choices.
    const almacen::ListadoCatalogo elegido = listado();
    if (!almacen::abrirListado(*m_consulta, elegido)) {
        MensajeInformacion->PonerMensaje(94);
        MensajeInformacion->ShowModal();
        return;
    }
    report::Report informe;
    almacen::prepararListado(informe, *m_consulta, *Datos->Empresas, elegido, sinDatosEmpresa(*Datos),
                             activo(TresDecimales));
    informe.setDeviceType(Opciones->outputDevice());
    informe.print(this);
}

void TVentanaListadoCatalogo::FormClose()
{
    // The query belongs to Consultas and is only borrowed here, so it is closed and not deleted.
    m_consulta->Close();
}

} // namespace velmora
