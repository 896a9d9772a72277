#include "core/ErrorListado.h"
#include "platform/db/Errors.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using namespace velmora;

namespace {

struct CasoError {
    const char* nombre;
    std::shared_ptr<std::exception> error;
    bool fechaNoValida;
};

} // namespace

// Only a conversion error about a date is the listings' message 55; a date and time, a number or
// an error of another kind with the same words goes to the default error box.
TEST(ErrorListado, OnlyTheDateConversionErrorIsRecognised)
{
    const CasoError casos[] = {
        {"fecha", std::make_shared<db::EConvertError>(QStringLiteral("'31/02/2024' is not a valid date")), true},
        {"fecha vacía", std::make_shared<db::EConvertError>(QStringLiteral("'' is not a valid date")), true},
        {"fecha y hora",
         std::make_shared<db::EConvertError>(QStringLiteral("'31/02/2024 10:00' is not a valid date and time")),
         false},
        {"entero", std::make_shared<db::EConvertError>(QStringLiteral("'abc' is not a valid integer value")),
         false},
        {"otra clase", std::make_shared<std::runtime_error>("'31/02/2024' is not a valid date"), false},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(esErrorFechaNoValida(*caso.error), caso.fechaNoValida) << caso.nombre;
}
