# The agenda's day view and manual booking.
target_sources(velmora_patients_agenda PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/RegistroCitasAgenda.cpp)
