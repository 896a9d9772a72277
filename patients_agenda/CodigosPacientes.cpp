/*
 * Opens one query over the patient codes and loads it into one model, which feeds the lists handed
 * out by crearLista. Because the model is shared, cerrar empties them together.
 */
#include "patients_agenda/CodigosPacientes.h"

#include "core/Datos.h"
#include "core/MarcoBusqueda.h"
#include "platform/db/Query.h"

#include <QComboBox>

namespace velmora {

CodigosPacientes::CodigosPacientes(TDatos& datos, QObject* parent)
    : QObject(parent), m_consulta(std::make_unique<db::Query>(*datos.Database1, QStringLiteral("Pacientes")))
{
    m_consulta->setSQL(QStringLiteral("SELECT CODIGO_PACIENTE FROM Pacientes ORDER BY CODIGO_PACIENTE"));
    m_consulta->Open();
    m_modelo =
        new ModeloResultados(QStringLiteral("CODIGO_PACIENTE"), {QStringLiteral("CODIGO_PACIENTE")}, this);
    m_modelo->recargar(*m_consulta);
}

CodigosPacientes::~CodigosPacientes() = default;

// With no completer and NoInsert, a code can be typed freely without being completed or added to
// the shared model.
QComboBox* CodigosPacientes::crearLista(QWidget* padre, const QString& nombre)
{
    auto* lista = new QComboBox(padre);
    lista->setObjectName(nombre);
    lista->setEditable(true);
    lista->setCompleter(nullptr);
    lista->setInsertPolicy(QComboBox::NoInsert);
    lista->setModel(m_modelo);
    lista->setMaxVisibleItems(8);
    lista->setFixedWidth(110);
    return lista;
}

void CodigosPacientes::cerrar()
{
    // The model is emptied before the query it was loaded from closes.
    m_modelo->vaciar();
    m_consulta->Close();
}

} // namespace velmora
