// The data module and the query module over a new store on both engines: every member resolves
// by the names the windows use, every table and query opens, look-up fields show their rows, and
// formats follow the three-decimal switch.
#include "platform/db/DbTestSupport.h"

#include "core/AlmacenesPreparados.h"
#include "core/Consultas.h"
#include "core/DataFolder.h"
#include "core/Datos.h"
#include "core/QueryDefinitions.h"
#include "core/TableDefinitions.h"

#include <QDir>

using namespace velmora;
using namespace velmora::test;

namespace {

// Puts a data module over a prepared shared store and a copied local one, compares its members
// with the definitions and passes real rows through them. The base fixture receives the prepared
// shared store; SetUp adds the local folder and hands both connections to the module, which stays
// null after a skip or a failed opening. TearDown destroys the module before the base cleans up,
// since its connections lead to the fixture's stores. The query tests build a TConsultas over the
// module inside the test body, so it is gone before the module is.
class DatosTest : public EngineTest
{
protected:
    DatosTest() : EngineTest(&kAlmacenCompartidoNuevo) {}

    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        copiarCarpetaLocalNueva(folder.localDataDir());
        auto local = std::make_unique<db::Database>(QStringLiteral("Database2"));
        local->openSqlite(QDir(folder.localDataDir()).filePath(QString::fromLatin1(kLocalStoreFile)));
        // openStore gives the module a shared connection of its own, which it owns from here on
        // together with the local one. The fixture keeps db for itself.
        datos = std::make_unique<TDatos>(openStore(), std::move(local));
    }

    void TearDown() override
    {
        datos.reset();
        EngineTest::TearDown();
    }

    std::unique_ptr<TDatos> datos;
};

TEST_P(DatosTest, MembersResolveByTheNamesWindowsUse)
{
    TDatos& d = *datos;
    // Fatal, because the checks below dereference this pointer.
    ASSERT_NE(d.Pacientes, nullptr);
    EXPECT_EQ(d.Pacientes->TableName(), QLatin1String("Pacientes"));
    // Compares addresses: the table must use the very connection object that the module publishes,
    // not merely one to the same store.
    EXPECT_EQ(&d.Pacientes->database(), d.Database1);
    EXPECT_EQ(d.PacientesCODIGO_PACIENTE, d.Pacientes->FieldByName(QStringLiteral("CODIGO_PACIENTE")));
    EXPECT_EQ(d.PacientesSource->DataSet(), d.Pacientes);
    // The one data source whose name is not the table's.
    EXPECT_EQ(d.InformespacientesSource->DataSet(), d.InformesPacientes);
    // A field whose name starts with a digit, and the file whose name is not the component's.
    EXPECT_EQ(d.Audiometrias125AD->FieldName(), QLatin1String("125AD"));
    EXPECT_EQ(d.Audiometrias->TableName(), QLatin1String("Audiometria"));
    EXPECT_EQ(d.PAudiometrias8000OI->FieldName(), QLatin1String("8000OI"));
    // A field whose name holds Ñ: calculated, never stored.
    EXPECT_EQ(d.AgendaConsultaSEÑALADA->FieldName(), QStringLiteral("SEÑALADA"));
    EXPECT_EQ(d.AgendaConsultaSEÑALADA->kind(), db::Field::Kind::Calculated);
    // Local tables live in the local database; two components share the registry file.
    EXPECT_EQ(&d.NombresTablas->database(), d.Database2);
    // Two separate dataset objects over one file: the names agree and the pointers differ.
    EXPECT_EQ(d.Tabla->TableName(), d.NombresTablas->TableName());
    EXPECT_NE(d.Tabla, d.NombresTablas);
}

TEST_P(DatosTest, EveryDeclaredTableFieldAndSourceIsAMember)
{
    // The loop runs over the definitions, so a table declared there but missing from the module is
    // caught. It takes each entry by reference because definitionOf is compared by address below,
    // and a copy would not match.
    for (const TableDefinition& def : tableDefinitions()) {
        SCOPED_TRACE(def.component.toStdString());
        db::Table* table = datos->tableByName(def.component);
        // A definition can be marked as not belonging to the data module; looking it up must then
        // give null.
        if (!def.dataModule) {
            EXPECT_EQ(table, nullptr);
            continue;
        }
        ASSERT_NE(table, nullptr);
        // Building the module opens no table; whoever needs one opens it.
        EXPECT_FALSE(table->Active());
        EXPECT_EQ(&datos->definitionOf(table), &def);
        EXPECT_EQ(&table->database(), def.isShared() ? datos->Database1 : datos->Database2);
        for (const db::FieldDef& f : def.table.fields) {
            db::Field* field = table->FindField(f.name);
            ASSERT_NE(field, nullptr) << f.name.toStdString();
            EXPECT_EQ(field->DataType(), f.type);
            // Holds in both directions: an auto-increment field is read-only, and a field of
            // another type is not.
            EXPECT_EQ(field->ReadOnly, f.type == db::FieldType::AutoInc) << f.name.toStdString();
        }
        // With no source declared, the name that would be usual, the component followed by Source,
        // must not resolve either.
        if (def.dataSource.isEmpty())
            EXPECT_EQ(datos->dataSourceByName(def.component + QStringLiteral("Source")), nullptr);
        else
            EXPECT_EQ(datos->dataSourceByName(def.dataSource)->DataSet(), table);
    }
    EXPECT_EQ(datos->dataSourceByName(QStringLiteral("EntregasSource")), nullptr);
    // The look-up accepts this spelling although the member is written InformespacientesSource.
    EXPECT_EQ(datos->dataSourceByName(QStringLiteral("InformesPacientesSource"))->DataSet(),
              datos->InformesPacientes);
}

TEST_P(DatosTest, EveryTableOpensOnTheNewStore)
{
    for (db::Table* table : datos->tables()) {
        SCOPED_TRACE(table->TableName().toStdString());
        // Fatal, so the test stops at the first table that cannot be opened, and the trace names
        // it. First also runs on tables without rows, such as Doctores in a new store.
        ASSERT_NO_THROW(table->Open());
        table->First();
        table->Close();
    }
}

TEST_P(DatosTest, DisplayFormatsAndReadOnlyCounters)
{
    EXPECT_EQ(datos->TarifasCompaniasPRECIO->DisplayFormat, QLatin1String("###,###,##0.00"));
    EXPECT_TRUE(datos->TarifasCompaniasPRECIO->EditFormat.isEmpty());
    EXPECT_EQ(datos->MaterialesPRECIO->EditFormat, QLatin1String("###,###,###,##0.00"));
    // Quantities end in ##, where decimals are optional; the prices above end in 00 and always
    // show two.
    EXPECT_EQ(datos->EntradaProtesisLineasCANTIDAD->DisplayFormat, QLatin1String("###,###,##0.##"));
    EXPECT_TRUE(datos->PresupuestosAUX->ReadOnly);
    EXPECT_TRUE(datos->CosteConsultaCONTADOR->ReadOnly);
    EXPECT_TRUE(datos->SalidasArticulosLineasCAMPO_AUTO->ReadOnly);
    datos->Cajas->Open();
    datos->Cajas->Append();
    // 1234.5 gains a comma for the thousands and a zero to fill the second decimal, giving
    // 1,234.50. The row is cancelled afterwards, so nothing is stored.
    datos->CajasINGRESO->setAsFloat(1234.5);
    EXPECT_EQ(datos->CajasINGRESO->DisplayText(), QLatin1String("1,234.50"));
    datos->Cajas->Cancel();
}

TEST_P(DatosTest, AppointmentShowsItsPatientsNameAndTelephone)
{
    TDatos& d = *datos;
    d.Pacientes->Open();
    d.Pacientes->Append();
    d.PacientesCODIGO_PACIENTE->setAsString(QStringLiteral("00007"));
    d.PacientesNOMBRE->setAsString(QStringLiteral("MARÍA JOSÉ"));
    d.PacientesAPELLIDOS->setAsString(QStringLiteral("NÚÑEZ PEÑA"));
    d.PacientesTELEFONO->setAsString(QStringLiteral("915550000"));
    // The patient has to be stored before the appointment is read, because the look-up fields find
    // name and telephone in Pacientes by the code.
    d.Pacientes->Post();

    d.AgendaConsulta->Open();
    d.AgendaConsulta->Append();
    d.AgendaConsultaMES->setAsInteger(3);
    d.AgendaConsultaDIA->setAsInteger(14);
    d.AgendaConsultaANIO->setAsInteger(2025);
    d.AgendaConsultaHORA->setAsString(QStringLiteral("10:30"));
    d.AgendaConsultaDOCTOR->setAsString(QStringLiteral("GARCIA"));
    // The link is this text, zeros included. The appointment itself is given no name or telephone,
    // so what is read below can only come from the patient's row.
    d.AgendaConsultaCODIGO_PACIENTE->setAsString(QStringLiteral("00007"));
    d.AgendaConsulta->Post();
    d.AgendaConsulta->First();
    EXPECT_EQ(d.AgendaConsultaLNOMBRE->AsString(), QStringLiteral("MARÍA JOSÉ"));
    EXPECT_EQ(d.AgendaConsultaLAPELLIDOS->AsString(), QStringLiteral("NÚÑEZ PEÑA"));
    EXPECT_EQ(d.AgendaConsultaLTELEFONO->AsString(), QLatin1String("915550000"));
    // Nothing calculates the mark: it stays empty.
    EXPECT_TRUE(d.AgendaConsultaSEÑALADA->IsNull());
}

TEST_P(DatosTest, ChargeLineShowsItsConceptsName)
{
    TDatos& d = *datos;
    d.Pruebas->Open();
    d.Pruebas->Append();
    d.PruebasCODIGO_PRUEBA->setAsInteger(12);
    d.PruebasNOMBRE_PRUEBA->setAsString(QStringLiteral("REVISIÓN"));
    // The concept must be stored first: the charge line carries only its code, 12, and gets
    // REVISIÓN from this row.
    d.Pruebas->Post();
    d.CosteConsulta->Open();
    d.CosteConsulta->Append();
    d.CosteConsultaDOCTOR->setAsString(QStringLiteral("GARCIA"));
    // No patient 00007 is stored in this test; the line can be posted without one.
    d.CosteConsultaCODIGO_PACIENTE->setAsString(QStringLiteral("00007"));
    d.CosteConsultaFECHA->setAsDate(QDate(2025, 3, 14));
    d.CosteConsultaCODIGO_PRUEBA->setAsInteger(12);
    d.CosteConsulta->Post();
    EXPECT_EQ(d.CosteConsultaNOMBRE_PRUEBA->AsString(), QStringLiteral("REVISIÓN"));
    // The counter was never set here. The store numbers the line on Post, the first line of a new
    // table gets 1, and the value is back in the current row without reopening the table.
    EXPECT_EQ(d.CosteConsultaCONTADOR->AsInteger(), 1);
}

TEST_P(DatosTest, QueryMembersResolveAndEveryQueryOpens)
{
    TConsultas consultas(*datos);
    ASSERT_NE(consultas.CPacientes, nullptr);
    EXPECT_EQ(consultas.CPacientes->name(), QLatin1String("CPacientes"));
    EXPECT_EQ(consultas.CPacientesSource->DataSet(), consultas.CPacientes);
    EXPECT_EQ(consultas.CPacientesCODIGO_PACIENTE->FieldName(), QLatin1String("CODIGO_PACIENTE"));
    // The master can live in the other module: this query follows a data source of the data
    // module, while CPacientes has no master.
    EXPECT_EQ(consultas.CEspecialidades->MasterSource(), datos->AgendaEspecialidadesSource);
    EXPECT_EQ(consultas.CPacientes->MasterSource(), nullptr);
    EXPECT_EQ(consultas.CPresupuestosCabeceraTOTAL->DisplayFormat, QLatin1String("###,###,##0.00"));
    EXPECT_EQ(consultas.baseSql(consultas.CPresupuestosCabecera),
              QLatin1String("Select * from PresupuestosCabecera"));
    for (const QueryDefinition& def : queryDefinitions()) {
        SCOPED_TRACE(def.name.toStdString());
        db::Query* query = consultas.queryByName(def.name);
        ASSERT_NE(query, nullptr);
        EXPECT_FALSE(query->Active());
        // Compares the number of fields only; their names are not checked here.
        EXPECT_EQ(query->Fields().size(), def.fields.size());
        EXPECT_EQ(consultas.dataSourceByName(def.dataSource())->DataSet(), query);
        ASSERT_NO_THROW(query->Open());
        // On a new store each query has to return nothing, so one that read shipped look-up rows
        // would fail. The query with a master must also open while its master table is still
        // closed.
        EXPECT_TRUE(query->IsEmpty());
        query->Close();
    }
}

TEST_P(DatosTest, ThreeDecimalSwitchGivesTheMoneyFieldsOfQueriesThreeDecimals)
{
    // The second argument is the three-decimal switch. Without it, CPresupuestosCabeceraTOTAL has
    // ###,###,##0.00, as the test above shows, so here the switch replaces a format and does not
    // just fill an empty one.
    TConsultas consultas(*datos, true);
    for (db::Field* f : {consultas.CTarifasCompaniasPRECIO, consultas.CMaterialesPRECIO,
                         consultas.CMaterialesPRECIO_ANTERIOR, consultas.CPedidoArticuloTOTAL,
                         consultas.CEntradaArticuloTOTAL, consultas.CSalidasArticulosTOTAL,
                         consultas.CPresupuestosCabeceraTOTAL})
        EXPECT_EQ(f->DisplayFormat, QLatin1String("###,##0.000")) << f->FieldName().toStdString();
    // The delivery total keeps its own format.
    EXPECT_TRUE(consultas.CEntradaProtesisTOTAL->DisplayFormat.isEmpty());
    // A second query module over the same data module, alive together with the first: the switch
    // belongs to each module, so the three decimals must not spread to this one.
    TConsultas twoDecimals(*datos, false);
    EXPECT_TRUE(twoDecimals.CTarifasCompaniasPRECIO->DisplayFormat.isEmpty());
}

VELMORA_ENGINE_TESTS(DatosTest);

} // namespace
