/*
 * Holds one replaceable clock function for the process; while it is empty, readings fall back to
 * the system's local time.
 */
#include "core/Reloj.h"

namespace velmora {

namespace {

std::function<QDateTime()>& reloj()
{
    static std::function<QDateTime()> actual;
    return actual;
}

} // namespace

QDateTime ahora()
{
    return reloj() ? reloj()() : QDateTime::currentDateTime();
}

void ponerReloj(std::function<QDateTime()> nuevo)
{
    reloj() = std::move(nuevo);
}

} // namespace velmora
