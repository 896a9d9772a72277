# The waiting room and the hand-off from the agenda to the consultation.
target_sources(velmora_patients_agenda PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/RegistroEspera.cpp)
