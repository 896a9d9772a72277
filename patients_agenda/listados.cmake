# The address book and its search, the patient listing and the missed-appointment listing.
target_sources(velmora_patients_agenda PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/RegistroDireccionesListados.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Direcciones.h ${CMAKE_CURRENT_LIST_DIR}/Direcciones.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ListadoPacientes.h ${CMAKE_CURRENT_LIST_DIR}/ListadoPacientes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PacientesNoPresentados.h ${CMAKE_CURRENT_LIST_DIR}/PacientesNoPresentados.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CodigosPacientes.h ${CMAKE_CURRENT_LIST_DIR}/CodigosPacientes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConAgendaDirecciones.h ${CMAKE_CURRENT_LIST_DIR}/ConAgendaDirecciones.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConBusquedaDirecciones.h ${CMAKE_CURRENT_LIST_DIR}/ConBusquedaDirecciones.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConListadoPacientes.h ${CMAKE_CURRENT_LIST_DIR}/ConListadoPacientes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConListadoPacientesNoPresentados.h
    ${CMAKE_CURRENT_LIST_DIR}/ConListadoPacientesNoPresentados.cpp)
