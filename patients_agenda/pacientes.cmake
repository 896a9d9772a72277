# The patient file, its card and listing prints.
target_sources(velmora_patients_agenda PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/RegistroPacientes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Pacientes.h ${CMAKE_CURRENT_LIST_DIR}/Pacientes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConPaciente.h ${CMAKE_CURRENT_LIST_DIR}/ConPaciente.cpp)
