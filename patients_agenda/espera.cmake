# The waiting room and the hand-off from the agenda to the consultation.
target_sources(velmora_patients_agenda PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/RegistroEspera.cpp)
target_sources(velmora_patients_agenda PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/SalaEspera.h
    ${CMAKE_CURRENT_LIST_DIR}/SalaEspera.cpp)
target_sources(velmora_patients_agenda PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AvisosPacientes.h
    ${CMAKE_CURRENT_LIST_DIR}/AvisosPacientes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConAvisoPacientes.h
    ${CMAKE_CURRENT_LIST_DIR}/ConAvisoPacientes.cpp)
