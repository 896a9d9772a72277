# The daily consultation hub and the consultation records.
target_sources(velmora_clinical PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/RegistroConsulta.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RegistrosConsulta.h
    ${CMAKE_CURRENT_LIST_DIR}/RegistrosConsulta.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConMotivoConsulta.h
    ${CMAKE_CURRENT_LIST_DIR}/ConMotivoConsulta.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CertificadosConsulta.h
    ${CMAKE_CURRENT_LIST_DIR}/CertificadosConsulta.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PacientesConsulta.h
    ${CMAKE_CURRENT_LIST_DIR}/PacientesConsulta.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SeccionesConsulta.h
    ${CMAKE_CURRENT_LIST_DIR}/SeccionesConsulta.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ControlesConsultaDiaria.h
    ${CMAKE_CURRENT_LIST_DIR}/ControlesConsultaDiaria.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConConsultaDiaria.h
    ${CMAKE_CURRENT_LIST_DIR}/ConConsultaDiaria.cpp)
# The hub shows the patient's antecedents read-only in the patient subsystem's window.
target_link_libraries(velmora_clinical PRIVATE velmora_patients_agenda)
