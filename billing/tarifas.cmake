# Tariffs per company and the doctors' commission percentages.
target_sources(velmora_billing PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/RegistroTarifas.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Tarifas.h
    ${CMAKE_CURRENT_LIST_DIR}/Tarifas.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BotonesDialogo.h
    ${CMAKE_CURRENT_LIST_DIR}/BotonesDialogo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConConfigurarTarifasCompanias.h
    ${CMAKE_CURRENT_LIST_DIR}/ConConfigurarTarifasCompanias.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConNuevaTarifa.h
    ${CMAKE_CURRENT_LIST_DIR}/ConNuevaTarifa.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConAsignacionComision.h
    ${CMAKE_CURRENT_LIST_DIR}/ConAsignacionComision.cpp)
