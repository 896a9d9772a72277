#pragma once

#include "platform/ui/FormBase.h"

#include <memory>

namespace velmora {

namespace report {
class Report;
}

// "ImprimirVideo": the printed page of a still of the capture window, A4 portrait: the practice's
// letterhead (logo, name, description, address, town and C.I.F.) over the still and its
// description. It prints the current row of `Imagenes2`; with no still nothing is printed.
class TForm4 : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TForm4(QWidget* parent = nullptr);
    ~TForm4() override;

    // The page, its template loaded and its pipelines bound.
    report::Report& informe() { return *m_informe; }
    // Shows the page of the current still in the maximised preview; false when there is no still.
    bool previsualizar();

private:
    std::unique_ptr<report::Report> m_informe;
};

} // namespace velmora
