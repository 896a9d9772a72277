# The listings of diagnoses and treatments, the diagnosis statistics and their charts, and the
# search of similar consultations.
target_sources(velmora_clinical PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ListadosDiagnosticos.h
    ${CMAKE_CURRENT_LIST_DIR}/ListadosDiagnosticos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ListaDiagnosticos.h
    ${CMAKE_CURRENT_LIST_DIR}/ListaDiagnosticos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BusquedaCoincidentes.h
    ${CMAKE_CURRENT_LIST_DIR}/BusquedaCoincidentes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConListadoTratamientos.h
    ${CMAKE_CURRENT_LIST_DIR}/ConListadoTratamientos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConListadoDiagnosticos.h
    ${CMAKE_CURRENT_LIST_DIR}/ConListadoDiagnosticos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConEstadisticaTratamientos.h
    ${CMAKE_CURRENT_LIST_DIR}/ConEstadisticaTratamientos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConGraficoVentas.h
    ${CMAKE_CURRENT_LIST_DIR}/ConGraficoVentas.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConBusquedaCoincidentes.h
    ${CMAKE_CURRENT_LIST_DIR}/ConBusquedaCoincidentes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RegistroListados.cpp)
