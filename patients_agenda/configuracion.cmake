# Schedule configuration and slot generation.
target_sources(velmora_patients_agenda PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/RegistroConfiguracionAgenda.cpp)
