#pragma once

#include "core/EdicionCatalogo.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace velmora {

class TDatos;

// The insurance companies: their codes, the default company that new patients receive, and the
// deletion of a company with its tariffs and commission percentages.

// The columns that hold a company code: the companies themselves, their tariffs and commission
// percentages, patients (and their history copies), charge lines and the default company.
std::vector<ColumnaCodigo> columnasCodigoCompania(const TDatos& datos);

// The code of a new company: the highest company code in use anywhere, plus one. A deleted
// company's code is given again only when no row still carries it, so a new company never
// inherits another's patients, charges or percentages.
qint64 siguienteCodigoCompania(TDatos& datos);

// The default company as stored now (Contadores re-read); none when no company was chosen.
// Contadores must be open.
std::optional<qint64> companiaPredeterminada(TDatos& datos);

// Makes `codigo` the default company. Contadores is written only when the stored default is
// another one: its row also holds the invoice counter, and every write locks it. Returns whether
// it wrote. Throws the engine's errors ("Record locked by another user." while a charge takes
// an invoice number).
bool ponerCompaniaPredeterminada(TDatos& datos, qint64 codigo);

// Deletes the company on which Companias stands, claiming the tables it needs under
// `formulario`. When the company has tariff rows `confirmarTarifas` is asked first: on no
// nothing is deleted; on yes its tariffs and its commission percentages go with it. A company
// without tariffs goes alone (its percentages stay). Patients, charge lines and the default
// company keep the code. Everything is deleted in one transaction: all or nothing. Returns
// whether the company was deleted.
bool borrarCompania(TDatos& datos, const QString& formulario, const std::function<bool()>& confirmarTarifas);

// The same for a tariff type (a company row in the certificate-centre mode): its tariffs go with
// it after `confirmarTarifas`, its commission percentages stay. One transaction: all or nothing.
bool borrarTipoTarifa(TDatos& datos, const QString& formulario,
                      const std::function<bool()>& confirmarTarifas);

} // namespace velmora
