#pragma once

#include <QObject>
#include <memory>

class QComboBox;
class QWidget;

namespace velmora {

class TDatos;
class ModeloResultados;

namespace db {
class Query;
}

// The patient codes a listing's range is typed or picked from: every code in code order, read a
// batch at a time as a list scrolls, in lists that are not bound to any row (the range is the
// window's own until it stores it).
class CodigosPacientes : public QObject
{
    Q_OBJECT

public:
    CodigosPacientes(TDatos& datos, QObject* parent);
    ~CodigosPacientes() override;

    // An editable list of the codes named `nombre`.
    QComboBox* crearLista(QWidget* padre, const QString& nombre);
    // Lets the codes go (the window closes).
    void cerrar();

private:
    std::unique_ptr<db::Query> m_consulta;
    ModeloResultados* m_modelo = nullptr;
};

} // namespace velmora
