// The two tests every record window makes of its table and of an error: whether typing is
// pending, and whether an error is another workstation holding the row.
#include "core/EdicionCatalogo.h"
#include "core/DatosMotorFixture.h"

#include <stdexcept>

using namespace velmora;
using namespace velmora::test;

namespace {

// Checks editando against a table's states, and esRegistroBloqueado against errors raised by the
// store and by hand. The base fixture supplies the data module and, through segundoPuesto, a
// second one on its own connection to the same shared store, which lets a test cause a real lock
// conflict. Edits end in Cancel, so the rows stay as they were.
class EdicionCatalogoTest : public DatosMotorTest
{
};

TEST_P(EdicionCatalogoTest, ARowHeldByAnotherWorkstationIsToldByTheErrorsCode)
{
    db::Table& provincias = *datos->Provincias;
    provincias.Open();
    // Edit needs a current row to hold, so an empty table would make the conflict below
    // impossible.
    ASSERT_FALSE(provincias.IsEmpty()) << "the provinces ship with the store";

    auto otroPuesto = segundoPuesto();
    db::Table& ajena = *otroPuesto->Provincias;
    ajena.Open();
    // Neither table has been moved since it was opened, so both stand on the same province. Edit
    // takes the row at once, and the refusal is therefore expected from the other station's Edit,
    // not from a later Post.
    ajena.Edit();
    try {
        provincias.Edit();
        ADD_FAILURE() << "the row is held by the other workstation";
    } catch (const std::exception& error) {
        EXPECT_TRUE(esRegistroBloqueado(error)) << error.what();
    }
    // Frees the row, so that the next refusal can come only from the repeated key.
    ajena.Cancel();

    // A refusal for any other cause is not a held row.
    const QVariant clave = provincias.FieldByName(QStringLiteral("PROVINCIA"))->Value();
    // The key was read before this call, because from here on the current row is the new, blank
    // one. Giving it the same key makes Post fail.
    provincias.Append();
    provincias.FieldByName(QStringLiteral("PROVINCIA"))->setValue(clave);
    try {
        provincias.Post();
        ADD_FAILURE() << "the key is taken";
    } catch (const std::exception& error) {
        EXPECT_FALSE(esRegistroBloqueado(error)) << error.what();
    }
    // Drops the new row whose Post was refused.
    provincias.Cancel();
}

TEST_P(EdicionCatalogoTest, OnlyTheEnginesLockCodeCountsNotTheText)
{
    using Code = db::EDBEngineError::Code;
    const QString texto = QStringLiteral("Record locked by another user.");
    struct Caso
    {
        const char* nombre;
        std::function<void()> lanzar;
        bool bloqueado;
    };
    // The cases keep the wording and change the type or the code: only EDBEngineError with
    // RecordLocked counts, whatever text follows. The lambdas that hold texto by reference run
    // below, while it still exists.
    const Caso casos[] = {
        {"the engine's refusal", [] { throw db::EDBEngineError::recordLocked(QStringLiteral("Pacientes")); },
         true},
        {"with more text after it",
         [&] { throw db::EDBEngineError(Code::RecordLocked, texto + QStringLiteral(" Tabla: Pacientes")); },
         true},
        {"another engine error with the same text", [&] { throw db::EDBEngineError(Code::Other, texto); },
         false},
        {"a dataset error with the same text", [&] { throw db::EDatabaseError(texto); }, false},
        {"a foreign exception with the same text",
         [] { throw std::runtime_error("Record locked by another user."); }, false},
        {"a key violation", [] { throw db::EDBEngineError::keyViolation(QStringLiteral("Pacientes"), {}); },
         false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        try {
            caso.lanzar();
        } catch (const std::exception& error) {
            // Catching by reference keeps the real type of the thrown object, which a copy into
            // std::exception would lose.
            EXPECT_EQ(esRegistroBloqueado(error), caso.bloqueado);
        }
    }
}

TEST_P(EdicionCatalogoTest, TypingIsPendingWhileARowIsEditedOrInserted)
{
    db::Table& provincias = *datos->Provincias;
    EXPECT_FALSE(editando(provincias)) << "closed";
    provincias.Open();
    EXPECT_FALSE(editando(provincias)) << "browsing";
    provincias.Edit();
    EXPECT_TRUE(editando(provincias)) << "editing";
    // Goes back to browsing, so the insertion below is tested on its own and not as a continuation
    // of the edit.
    provincias.Cancel();
    provincias.Append();
    // A new row counts as pending even before a field has been set.
    EXPECT_TRUE(editando(provincias)) << "inserting";
    provincias.Cancel();
    EXPECT_FALSE(editando(provincias)) << "after the cancel";
}

VELMORA_ENGINE_TESTS(EdicionCatalogoTest);

} // namespace
