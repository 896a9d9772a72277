# The clinical history editors: the current history and the history of all consultations.
target_sources(velmora_clinical PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/HistoriaClinica.h
    ${CMAKE_CURRENT_LIST_DIR}/HistoriaClinica.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConHistoriaActual.h
    ${CMAKE_CURRENT_LIST_DIR}/ConHistoriaActual.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConHistorial.h
    ${CMAKE_CURRENT_LIST_DIR}/ConHistorial.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RegistroHistoria.cpp)
