# The agenda's day view and manual booking.
target_sources(velmora_patients_agenda PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/RegistroCitasAgenda.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DiaAgenda.h ${CMAKE_CURRENT_LIST_DIR}/DiaAgenda.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Citas.h ${CMAKE_CURRENT_LIST_DIR}/Citas.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CobroCita.h ${CMAKE_CURRENT_LIST_DIR}/CobroCita.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EleccionDoctor.h ${CMAKE_CURRENT_LIST_DIR}/EleccionDoctor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ControlesCitasAgenda.h ${CMAKE_CURRENT_LIST_DIR}/ControlesCitasAgenda.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConCitasAgenda.h ${CMAKE_CURRENT_LIST_DIR}/ConCitasAgenda.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConInsertarHoraManualmente.h ${CMAKE_CURRENT_LIST_DIR}/ConInsertarHoraManualmente.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConObservacionesAgenda.h ${CMAKE_CURRENT_LIST_DIR}/ConObservacionesAgenda.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CitaAutomatica.h ${CMAKE_CURRENT_LIST_DIR}/CitaAutomatica.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConPreferenciasPaciente.h ${CMAKE_CURRENT_LIST_DIR}/ConPreferenciasPaciente.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConCitaAsignada.h ${CMAKE_CURRENT_LIST_DIR}/ConCitaAsignada.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ListadoAgenda.h ${CMAKE_CURRENT_LIST_DIR}/ListadoAgenda.cpp)
