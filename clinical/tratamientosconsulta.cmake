# The diagnoses and treatments of a consultation, the consultation's treatment text and the
# patient placeholders of the standard texts.
target_sources(velmora_clinical PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DatosPacienteTexto.h
    ${CMAKE_CURRENT_LIST_DIR}/DatosPacienteTexto.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TratamientosConsulta.h
    ${CMAKE_CURRENT_LIST_DIR}/TratamientosConsulta.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConTratamientoConsulta.h
    ${CMAKE_CURRENT_LIST_DIR}/ConTratamientoConsulta.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConTextoTratamientoModificado.h
    ${CMAKE_CURRENT_LIST_DIR}/ConTextoTratamientoModificado.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConBusquedaDiagnosticosTratamientosConsulta.h
    ${CMAKE_CURRENT_LIST_DIR}/ConBusquedaDiagnosticosTratamientosConsulta.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RegistroTratamientosConsulta.cpp)
