#pragma once

#include "platform/ui/FormBase.h"

#include <QList>

class QLabel;

namespace velmora {

// The Cutora dashboard's page of links to dermatology resources on the web: academies and
// societies, atlases, journals and literature searches. A click on a link opens it in the browser.
class TEnlacesInteres : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TEnlacesInteres(QWidget* parent = nullptr);

    struct Enlace
    {
        const char* titulo;
        const char* direccion;
    };
    static const QList<Enlace>& enlaces();

    QList<QLabel*> Enlaces;

    // Opens the address of link `indice` (0 the first).
    void EnlaceClick(int indice);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace velmora
