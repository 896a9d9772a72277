#pragma once

#include <QString>
#include <array>
#include <optional>
#include <string_view>

namespace velmora {

// The editions the program is built as (the build setting VELMORA_EDICION). Each one fixes the
// edition and module switches at start-up: the standard edition ("serie") keeps the reduced
// menu; every other edition shows the whole menu with its own switch on ("completa": none).
// The history of modifications is on in all of them.
enum class Edicion {
    Serie,
    Completa,
    Dental,
    Centro, // certificate centre
    Comisiones,
    TresDecimales,
    PacientesPropios,
    Audiometria,
    NotasAgenda,
    ZEV,
    Cutora,
};

struct NombreEdicion
{
    Edicion edicion;
    std::string_view nombre; // as the build setting names it
};

inline constexpr std::array<NombreEdicion, 11> kEdiciones = {{
    {Edicion::Serie, "serie"},
    {Edicion::Completa, "completa"},
    {Edicion::Dental, "dental"},
    {Edicion::Centro, "centro"},
    {Edicion::Comisiones, "comisiones"},
    {Edicion::TresDecimales, "tresdecimales"},
    {Edicion::PacientesPropios, "pacientespropios"},
    {Edicion::Audiometria, "audiometria"},
    {Edicion::NotasAgenda, "notasagenda"},
    {Edicion::ZEV, "zev"},
    {Edicion::Cutora, "cutora"},
}};

constexpr std::optional<Edicion> edicionDeNombre(std::string_view nombre)
{
    for (const NombreEdicion& e : kEdiciones) {
        if (e.nombre == nombre)
            return e.edicion;
    }
    return std::nullopt;
}

QString nombreEdicion(Edicion edicion);

// The edition this program was built as.
Edicion edicionConstruida();

// Sets every edition and module switch to the values `edicion` ships with.
void ponerEdicion(Edicion edicion);

} // namespace velmora
