#pragma once

class QWidget;

namespace velmora {

// The entries of the daily consultation's certificate print menu, in the menu's order.
enum class EntradaCertificados {
    CuestionariosConductores,
    PermisoConductores,
    PermisoConductoresInterrumpido,
    CuestionariosArmas,
    PermisoArmas,
    PermisoArmasInterrumpido,
    SeguridadPrivada,
};

// The certificate centre's printing module as the daily consultation reaches it: the module
// belongs to the examinations, which the consultations do not link, and stands here for as long
// as it exists (the last one made, while there are several).
class ImpresionCertificados
{
public:
    // Prints the entry's documents in order from the current rows its caller put in place.
    virtual void imprimir(EntradaCertificados entrada, QWidget* parent) = 0;

    // The module in use; null when the run has none.
    static ImpresionCertificados* modulo() { return s_modulo; }

protected:
    ImpresionCertificados() { s_modulo = this; }
    virtual ~ImpresionCertificados()
    {
        if (s_modulo == this)
            s_modulo = nullptr;
    }
    ImpresionCertificados(const ImpresionCertificados&) = delete;
    ImpresionCertificados& operator=(const ImpresionCertificados&) = delete;

private:
    inline static ImpresionCertificados* s_modulo = nullptr;
};

} // namespace velmora
