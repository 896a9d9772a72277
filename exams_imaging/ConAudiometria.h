#pragma once

#include "core/VentanaFicha.h"

#include <QFrame>
#include <QList>
#include <QStringList>

class QGroupBox;
class QLabel;

namespace velmora {

// A test's panel on the audiometry: one of its pictures (or none) shows the test's value; a
// click or double click on the panel or its picture asks for the next value.
class PanelEstado : public QFrame
{
    Q_OBJECT

public:
    // `imagenes`: the drawing of each picture, in the order of the test's values.
    PanelEstado(const QStringList& imagenes, QWidget* parent = nullptr);

    // Shows picture `indice` alone; -1 hides them all.
    void mostrar(int indice);
    // The picture shown; -1 when none.
    int imagen() const;

Q_SIGNALS:
    void pulsado();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QList<QLabel*> m_imagenes;
};

// " Audiometría del paciente ...": the audiometry of the consultation in hand, on which the
// Audiometrias table stands (filtered to its number by the explorations window that opens it):
// 36 thresholds (air and bone conduction of each ear at nine frequencies, -10 to 120 dB or
// empty), the Rinne test of each ear, the Weber test at four frequencies and the masking of each
// ear and pathway, which a click on their panels moves on. Opening writes the audiometry's number
// and the window's caption into "Sistema.ini" for the outside audiogram program, which
// "Ver Audiometría" (F2) starts. A consultation closed by another user is only shown.
class TAudiometria : public TVentanaFicha
{
    Q_OBJECT

public:
    explicit TAudiometria(QWidget* parent = nullptr);
    ~TAudiometria() override;

    QWidget* PanelDatos = nullptr;             // the four threshold boxes
    QList<QGroupBox*> GruposUmbrales;          // " Aérea Oído Derecho " ... " Osea Oído Izquierdo "
    QGroupBox* GrupoRinne = nullptr;           // " RINNE "
    QGroupBox* GrupoWeber = nullptr;           // " WEBER "
    QGroupBox* GrupoEnmascaramiento = nullptr; // " ENMASCARAMIENTO "
    PanelEstado* PanelRinne1 = nullptr;        // left ear ("O.I.")
    PanelEstado* PanelRinne2 = nullptr;        // right ear ("O.D.")
    PanelEstado* Panel250 = nullptr;
    PanelEstado* Panel500 = nullptr;
    PanelEstado* Panel1000 = nullptr;
    PanelEstado* Panel2000 = nullptr;
    PanelEstado* PanelAereaD = nullptr;
    PanelEstado* PanelOseaD = nullptr;
    PanelEstado* PanelAereaI = nullptr;
    PanelEstado* PanelOseaI = nullptr;
    ui::FunctionKeyButton* BotonDatos = nullptr; // "Ver Audiometría", F2

    // Shows the pictures of the tests as the current row holds them.
    void MostrarEstado();
    void BotonDatosClick();

private:
    struct Prueba
    {
        PanelEstado* panel;
        QString campo;
        enum class Tipo { Rinne, Weber, Enmascaramiento } tipo;
    };
    void construir();
    void pulsar(const Prueba& prueba);
    PanelEstado* nuevoPanel(QGroupBox* grupo, const QString& nombre, const QStringList& imagenes);

    QList<Prueba> m_pruebas;
    ui::DBEdit* m_umbrales[36] = {};
};

} // namespace velmora
