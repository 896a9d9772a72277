#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <functional>

namespace velmora {

// The date and time of the workstation as the program reads them wherever "now" decides what it
// does (today's agenda, the hours already gone). One clock for the whole process, so a test sets
// a fixed moment for every window at once.

QDateTime ahora();
inline QDate hoy()
{
    return ahora().date();
}

// Replaces the clock; an empty function gives the system's clock back.
void ponerReloj(std::function<QDateTime()> reloj);

} // namespace velmora
