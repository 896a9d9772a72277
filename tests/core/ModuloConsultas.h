#pragma once

// The query module of a test, published in the program's global `Consultas` while it is open.
// Closing it (or the fixture's end) takes the global away again, so no later test reaches a
// module that is gone.
#include "core/Consultas.h"

#include <memory>

namespace velmora::test {

class ModuloConsultas
{
public:
    ModuloConsultas() = default;
    ModuloConsultas(const ModuloConsultas&) = delete;
    ModuloConsultas& operator=(const ModuloConsultas&) = delete;
    ~ModuloConsultas() { cerrar(); }

    void abrir(TDatos& datos)
    {
        cerrar();
        m_consultas = std::make_unique<TConsultas>(datos);
        Consultas = m_consultas.get();
    }

    void cerrar()
    {
        if (m_consultas && Consultas == m_consultas.get())
            Consultas = nullptr;
        m_consultas.reset();
    }

    TConsultas* get() const { return m_consultas.get(); }
    TConsultas* operator->() const { return m_consultas.get(); }
    TConsultas& operator*() const { return *m_consultas; }
    explicit operator bool() const { return m_consultas != nullptr; }

private:
    std::unique_ptr<TConsultas> m_consultas;
};

} // namespace velmora::test
