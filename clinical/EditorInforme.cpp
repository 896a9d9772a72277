/*
 * Builds the common window of the report editors: optional fields on top, the formatting bar, the
 * rich text and the command row. The derived class calls construirEditor with its data source and
 * extra fields and supplies BotonImprimirClick, which the F3 command calls.
 */
#include "clinical/EditorInforme.h"

#include "platform/ui/DBMemo.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace velmora {

TEditorInforme::TEditorInforme(const QString& formulario, db::Table* TDatos::*tabla, QWidget* parent)
    : TVentanaFicha(formulario, tabla, parent)
{
}

void TEditorInforme::construirEditor(db::DataSource* fuente, std::vector<Campo> encima,
                                     const QString& impresion)
{
    auto* raiz = new QVBoxLayout(this);
    auto* caja = new QWidget(this);
    // Taken before the text is added to encima, so it is both the number of fields above and the
    // text's own row.
    const int fila = int(encima.size());
    const QString arriba = encima.empty() ? QString() : encima.back().nombre;
    encima.push_back({.control = {&Texto,
                                  [fuente](QWidget* padre) {
                                      return new ui::DBRichEdit(fuente, QStringLiteral("MEMO_INFORME"),
                                                                padre);
                                  }},
                      .nombre = "Texto",
                      .celda = {fila, 0},
                      .vecinos = {.arriba = arriba}});
    QGridLayout* rejilla = crearCampos(caja, fuente, Disposicion::RotuloEncima, encima);
    rejilla->setContentsMargins(0, 0, 0, 0);
    // Comes after crearCampos, which makes Texto; the bar is built on that editor.
    Panel2 = new ui::RichTextToolbar(Texto, caja);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    // The bar takes the text's label row.
    rejilla->addWidget(Panel2, 2 * fila, 0);
    // Each field takes two grid rows, label then control: with one field above, the bar goes to
    // row 2 and the text to row 3, which gets the spare height.
    rejilla->setRowStretch(2 * fila + 1, 1);
    raiz->addWidget(caja, 1);
    raiz->addLayout(crearOrdenes(
        {{&BotonImprimir, "BotonImprimir", "Imprimir Informe", Qt::Key_F3, impresion,
          [this] { BotonImprimirClick(); }},
         navegacion(Paso::Salir,
                    "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC")},
        false));
    resize(720, 500);
}

TEditorInforme::~TEditorInforme() = default;

} // namespace velmora
