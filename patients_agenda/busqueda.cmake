# The patient search, the quick creation and the patient dialogs.
target_sources(velmora_patients_agenda PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/RegistroBusquedaPacientes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BusquedaPacientes.h ${CMAKE_CURRENT_LIST_DIR}/BusquedaPacientes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PacientesAbreviados.h ${CMAKE_CURRENT_LIST_DIR}/PacientesAbreviados.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VisitasAnteriores.h ${CMAKE_CURRENT_LIST_DIR}/VisitasAnteriores.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConBusquedaPacientes.h ${CMAKE_CURRENT_LIST_DIR}/ConBusquedaPacientes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConPacientesAbreviados.h ${CMAKE_CURRENT_LIST_DIR}/ConPacientesAbreviados.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AyudasVentana.h ${CMAKE_CURRENT_LIST_DIR}/AyudasVentana.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConAntecedentesPaciente.h ${CMAKE_CURRENT_LIST_DIR}/ConAntecedentesPaciente.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConAgendaPaciente.h ${CMAKE_CURRENT_LIST_DIR}/ConAgendaPaciente.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConDoctorAsignado.h ${CMAKE_CURRENT_LIST_DIR}/ConDoctorAsignado.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConContadores.h ${CMAKE_CURRENT_LIST_DIR}/ConContadores.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConVerConsultasAnteriores.h ${CMAKE_CURRENT_LIST_DIR}/ConVerConsultasAnteriores.cpp)
