#pragma once

#include "core/MarcoBusqueda.h"

#include <QList>
#include <QStringList>
#include <functional>

class QRadioButton;
class QTreeView;

namespace velmora {

namespace ui {
class DateEdit;
}

// The frame of a search by one argument chosen among several (the document and budget searches):
// the group " Seleccione el argumento de Búsqueda " holds one radio button per argument on the
// left and, on the right, the input of the chosen one: the words box Edit1, a date (today at
// start) or an amount. Below it, the list of what was found.
class MarcoBusquedaArgumentos : public MarcoBusqueda
{
    Q_OBJECT

public:
    ~MarcoBusquedaArgumentos() override;

    // The kind of input an argument takes.
    enum class Entrada { Texto, Fecha, Importe };

    QList<QRadioButton*> Opciones; // "Opcion1", "Opcion2", ... in the order of their captions
    ui::DateEdit* Calendario = nullptr;
    QTreeView* Lista = nullptr;

protected:
    // `opciones`: the radio buttons' captions; `importe`: the amount input, placed under the
    // date; picking a button calls elegirOpcion with its position.
    MarcoBusquedaArgumentos(const QString& formulario, const QString& objeto, const QString& titulo,
                            const QStringList& opciones, QWidget* importe, QWidget* parent);

    // Makes the result list (MarcoBusqueda::crearResultados) and puts "Buscar" after the inputs.
    void crearLista(ModeloResultados* modelo, db::Field* elegido, const QList<int>& anchos);
    // Picks the radio button at `indice` and shows and focuses the input `entrada`, hiding and
    // disabling the other two.
    void mostrarOpcion(int indice, Entrada entrada);
    virtual void elegirOpcionEn(int indice) = 0;
    // The position of the picked radio button (the first when none is).
    int opcionElegida() const;
    // The input that is shown: the words box, else the date, else the amount.
    QWidget* entradaVisible() const;
    // Shows what `consulta` found; when it found nothing, `ponerMensaje` puts the message that
    // says so, which is shown, and the input takes the focus again; otherwise the list takes it.
    void terminarBusqueda(db::Query& consulta, bool encontrados, const std::function<void()>& ponerMensaje);

private:
    QWidget* m_importe = nullptr;
};

} // namespace velmora
