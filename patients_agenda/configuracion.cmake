# Schedule configuration and slot generation.
target_sources(velmora_patients_agenda PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/GeneracionHuecos.h
    ${CMAKE_CURRENT_LIST_DIR}/GeneracionHuecos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConConfiguracionAgenda.h
    ${CMAKE_CURRENT_LIST_DIR}/ConConfiguracionAgenda.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConSeleccionarDoctor.h
    ${CMAKE_CURRENT_LIST_DIR}/ConSeleccionarDoctor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConVerHorarioConfiguracionAgenda.h
    ${CMAKE_CURRENT_LIST_DIR}/ConVerHorarioConfiguracionAgenda.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CamposHora.h
    ${CMAKE_CURRENT_LIST_DIR}/CamposHora.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConVerAmpliarHorario.h
    ${CMAKE_CURRENT_LIST_DIR}/ConVerAmpliarHorario.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConConfigurarAgenda.h
    ${CMAKE_CURRENT_LIST_DIR}/ConConfigurarAgenda.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConColoresDiasAgenda.h
    ${CMAKE_CURRENT_LIST_DIR}/ConColoresDiasAgenda.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConBorrarCitas.h
    ${CMAKE_CURRENT_LIST_DIR}/ConBorrarCitas.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RegistroConfiguracionAgenda.cpp)
