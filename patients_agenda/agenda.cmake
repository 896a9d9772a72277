# The agenda's day view and manual booking.
target_sources(velmora_patients_agenda PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/RegistroCitasAgenda.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DiaAgenda.h ${CMAKE_CURRENT_LIST_DIR}/DiaAgenda.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Citas.h ${CMAKE_CURRENT_LIST_DIR}/Citas.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConCitasAgenda.h ${CMAKE_CURRENT_LIST_DIR}/ConCitasAgenda.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConInsertarHoraManualmente.h ${CMAKE_CURRENT_LIST_DIR}/ConInsertarHoraManualmente.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConObservacionesAgenda.h ${CMAKE_CURRENT_LIST_DIR}/ConObservacionesAgenda.cpp)
