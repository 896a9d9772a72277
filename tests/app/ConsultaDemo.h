#pragma once

#include "platform/db/Database.h"
#include "tools/velmora-demo/DemoData.h"

#include <QDate>

namespace velmora::test {

// A small practice in `base`: `pacientes` patients, `doctores` doctors and this month's agenda.
inline void llenarConsultaDemo(db::Database& base, int pacientes, int doctores)
{
    demo::DemoOptions opciones;
    opciones.patients = pacientes;
    opciones.doctors = doctores;
    opciones.months = 1;
    opciones.today = QDate::currentDate();
    opciones.firstMonth = QDate(opciones.today.year(), opciones.today.month(), 1);
    demo::fillDemoData(base, opciones);
}

} // namespace velmora::test
