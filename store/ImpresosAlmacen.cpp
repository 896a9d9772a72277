/*
 * Prepares a report to print a store document. prepararImpreso loads the layout, reads the
 * province and supplier with queries of their own, binds these and the shared tables as pipelines,
 * and adjusts the components the template happens to have. The queries are handed back in
 * DatosImpreso because the report keeps using them while it prints.
 */
#include "store/ImpresosAlmacen.h"

#include "core/Datos.h"
#include "core/Globales.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"
#include "store/Almacen.h"

namespace velmora::almacen {

namespace {

bool tablaConFila(db::Table& tabla)
{
    return tabla.Active() && !tabla.IsEmpty();
}

// The query comes back open. A null `valor` matches no row, since in SQL nothing equals NULL, so
// callers pass null to get an open, empty result to bind.
std::unique_ptr<db::Query> consulta(TDatos& datos, const QString& sql, const QVariant& valor)
{
    auto q = std::make_unique<db::Query>(*datos.Database1);
    q->setSQL(sql);
    q->ParamByName(QStringLiteral("VALOR"))->Value = valor;
    q->Open();
    return q;
}

} // namespace

QString textoPacienteLinea(const QString& codigo, const QString& paciente)
{
    if (paciente.isEmpty())
        return {};
    return QStringLiteral("Paciente: ") + codigo + QStringLiteral("  ") + paciente;
}

QString textoDoctorLinea(const QString& usuario)
{
    if (usuario.isEmpty())
        return {};
    return QStringLiteral("Dr./Dra.: ") + usuario;
}

// Defaulted here and not in the header, where db::Query is merely declared: unique_ptr needs the
// complete type to delete it.
DatosImpreso::DatosImpreso() = default;
DatosImpreso::~DatosImpreso() = default;
DatosImpreso::DatosImpreso(DatosImpreso&&) noexcept = default;
DatosImpreso& DatosImpreso::operator=(DatosImpreso&&) noexcept = default;

DatosImpreso prepararImpreso(report::Report& impreso, TDatos& datos, const TipoDocumento& tipo,
                             const QString& nombre)
{
    db::Table& documentos = cabecera(datos, tipo);
    db::Table& filas = lineas(datos, tipo);
    seguirLineas(datos, tipo);
    const bool checkEmpresa = tablaConFila(*datos.Empresas) && datos.EmpresasCHECK_EMPRESA->AsBoolean();
    // The template goes first because the bindings, component searches and handler below work on
    // the loaded layout.
    impreso.loadTemplate(plantillaDocumento(nombre, checkEmpresa));

    DatosImpreso leidos;
    // A province is a number; a company province that is none names no province.
    bool esNumero = false;
    // " 28 " gives 28; a text such as "Madrid" leaves esNumero false, so a null is searched for
    // and no province is found.
    const qint64 provincia = tablaConFila(*datos.Empresas)
                                 ? datos.EmpresasPROVINCIA->AsString().trimmed().toLongLong(&esNumero)
                                 : 0;
    leidos.provincia = consulta(datos, QStringLiteral("SELECT * FROM Provincias WHERE PROVINCIA = :VALOR"),
                                esNumero ? QVariant(provincia) : QVariant());
    impreso.bindPipeline(filas.TableName(), &filas);
    impreso.bindPipeline(documentos.TableName(), &documentos);
    impreso.bindPipeline(QStringLiteral("Empresas"), datos.Empresas);
    impreso.bindPipeline(QStringLiteral("Provincias"), leidos.provincia.get());
    if (tipo.proveedor) {
        const QVariant codigo = tablaConFila(documentos)
                                    ? documentos.FieldByName(QStringLiteral("CODIGO_PROVEEDOR"))->Value()
                                    : QVariant();
        leidos.proveedor = consulta(
            datos, QStringLiteral("SELECT * FROM Proveedores WHERE CODIGO_PROVEEDORES = :VALOR"), codigo);
        impreso.bindPipeline(QStringLiteral("Proveedores"), leidos.proveedor.get());
    }

    // Templates differ in their components, so each one is looked up and skipped when the layout
    // lacks it.
    if (report::Component* nombreProvincia = impreso.findComponent(QStringLiteral("ppProvincia")))
        nombreProvincia->setVisible(!leidos.provincia->IsEmpty());
    if (activo(TresDecimales))
        for (const char* importe : {"ppImporte", "ppTotal"})
            if (report::Component* componente = impreso.findComponent(QString::fromLatin1(importe)))
                componente->setDisplayFormat(QStringLiteral("###,###,##0.000"));
    // The prosthesis documents print each line's patient and doctor.
    if (impreso.findComponent(QStringLiteral("ppPaciente")) ||
        impreso.findComponent(QStringLiteral("ppDoctor"))) {
        db::Table* impresas = &filas;
        // The handler runs during printing, after this function has returned, and reads the row
        // the lines table stands on at that moment. `impreso` is held by reference and the table
        // by pointer, so both must still exist then.
        impreso.setHandler(QStringLiteral("ppDetailBand1BeforePrint"), [&impreso, impresas] {
            auto texto = [impresas](const char* campo) {
                return impresas->FieldByName(QString::fromLatin1(campo))->AsString();
            };
            if (report::Component* paciente = impreso.findComponent(QStringLiteral("ppPaciente")))
                paciente->setCaption(textoPacienteLinea(texto("CODIGO_PACIENTE"), texto("PACIENTE")));
            if (report::Component* doctor = impreso.findComponent(QStringLiteral("ppDoctor")))
                doctor->setCaption(textoDoctorLinea(texto("USUARIO")));
        });
    }
    impreso.setDocumentName(nombre);
    return leidos;
}

} // namespace velmora::almacen
