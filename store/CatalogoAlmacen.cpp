#include "store/CatalogoAlmacen.h"

#include "core/ConMensajePregunta.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/Globales.h"
#include "core/ReclamoTabla.h"
#include "core/ReglasDatos.h"
#include "platform/db/CursorState.h"
#include "platform/db/Table.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/FunctionKeyButton.h"
#include "store/Almacen.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QScopeGuard>

namespace velmora {

QString segunEdicion(const char* fungible, const char* dental)
{
    return QString::fromUtf8(activo(ModoDental) ? dental : fungible);
}

TCatalogoAlmacen::TCatalogoAlmacen(const QString& formulario, db::Table* TDatos::*tabla, QString vacio,
                                   QString registro, QWidget* parent)
    : TVentanaCatalogo(formulario, tabla, std::move(vacio), std::move(registro), parent)
{
}

TCatalogoAlmacen::~TCatalogoAlmacen() = default;

void TCatalogoAlmacen::prepararCatalogo(const DescripcionCatalogo& descripcion, ui::DBEdit* codigo,
                                        QCheckBox* clase, QWidget* focoNuevo)
{
    m_descripcion = descripcion;
    m_clase = clase;
    m_focoNuevo = focoNuevo;

    // Both kinds, in code order, while the window is open.
    db::Table& catalogo = tabla();
    m_condiciones.emplace(catalogo);
    if (catalogo.Filtered())
        catalogo.setFiltered(false);
    if (catalogo.rangeActive())
        catalogo.CancelRange();
    if (!catalogo.IndexName().isEmpty())
        catalogo.setIndexName(QString());

    db::DataSource* fuente = Datos->*m_descripcion.fuente;
    seguirRegistro(fuente, codigo);
    if (m_clase) {
        connect(fuente, &db::DataSource::recordChanged, this, ui::guarded([this] { mostrarClase(); }));
        connect(codigo, &ui::DBEdit::changed, this, ui::guarded([this] { mostrarClase(); }));
        connect(m_clase, &QCheckBox::toggled, this,
                [this](bool marcada) { ui::guard([&] { claseCambiada(marcada); }); });
    }
    activarEdicion(!catalogo.IsEmpty());
    mostrarClase();
    actualizarCabecera();
}

void TCatalogoAlmacen::activarEdicion(bool activar)
{
    TVentanaCatalogo::activarEdicion(activar);
    BotonBuscar->setEnabled(activar);
}

void TCatalogoAlmacen::mostrarClase()
{
    // While the box's own change is stored, the record it shows is the one it writes.
    if (m_escribiendoClase)
        return;
    db::Table& catalogo = tabla();
    const bool marcada = catalogo.Active() && !catalogo.IsEmpty() &&
                         catalogo.FieldByName(m_descripcion.campoClase)->AsString() == QLatin1String("SI");
    if (m_clase)
        m_clase->setChecked(marcada);
    claseMostrada(marcada);
}

void TCatalogoAlmacen::claseCambiada(bool marcada)
{
    claseMostrada(marcada);
    db::Table& catalogo = tabla();
    if (!activo(ModoDental) || !catalogo.Active() || (catalogo.IsEmpty() && !editando(catalogo)))
        return;
    db::Field* clase = catalogo.FieldByName(m_descripcion.campoClase);
    auto ponerClase = [&] {
        if (marcada)
            clase->setAsString(QStringLiteral("SI"));
        else
            clase->Clear();
    };
    m_escribiendoClase = true;
    const auto fin = qScopeGuard([this] { m_escribiendoClase = false; });
    // A record not stored yet takes the kind with the rest of it.
    if (catalogo.State() == db::DataSetState::Insert) {
        ponerClase();
        return;
    }
    // Any change of the box, also the one showing a record of the other kind makes, stores the
    // kind of the record shown: a mark other than "SI" becomes empty.
    if (!editando(catalogo))
        catalogo.Edit();
    ponerClase();
    catalogo.Post();
}

void TCatalogoAlmacen::BotonNuevoClick()
{
    db::Table& catalogo = tabla();
    nuevoRegistro(
        [this, &catalogo] {
            ReclamoTabla contadores(*Datos->ContadoresDental, formName());
            const qint64 numero = tomarNumero(*contadores, m_descripcion.contador);
            catalogo.FieldByName(m_descripcion.campoCodigo)->setAsString(almacen::codigoCatalogo(numero));
        },
        m_focoNuevo);
    // The new record is stored at once with its code and its default kind.
    if (editando(catalogo))
        catalogo.Post();
    actualizarCabecera();
}

void TCatalogoAlmacen::BotonBorrarClick()
{
    if (borrarRegistro(
            m_descripcion.ponerPregunta, [] {}, [this](const std::function<bool()>&) { tabla().Delete(); }))
        actualizarCabecera();
}

void TCatalogoAlmacen::BotonBuscarClick()
{
    db::Table& catalogo = tabla();
    if (catalogo.IsEmpty())
        return;
    abrirBusqueda();
    db::Field* elegido = Datos->*m_descripcion.elegido;
    if (Datos->Busquedas->IsEmpty() || elegido->IsNull())
        return;
    // A code no longer in the catalogue leaves the shown record in place.
    catalogo.FindKey({elegido->Value()});
}

void TCatalogoAlmacen::guardarPendiente()
{
    // A record whose code was emptied is given up rather than stored without a code, when the
    // window closes and also when another record is shown.
    db::Table& catalogo = tabla();
    if (catalogo.Active() && editando(catalogo) &&
        catalogo.FieldByName(m_descripcion.campoCodigo)->AsString().trimmed().isEmpty())
        catalogo.Cancel();
    TVentanaCatalogo::guardarPendiente();
}

void TCatalogoAlmacen::FormClose()
{
    TVentanaCatalogo::FormClose();
    m_condiciones.reset();
}

} // namespace velmora
