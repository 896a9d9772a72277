# The catalogue of diagnoses and treatments, its dialogs and its search.
target_sources(velmora_clinical PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CatalogoTratamientos.h
    ${CMAKE_CURRENT_LIST_DIR}/CatalogoTratamientos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConTratamiento.h
    ${CMAKE_CURRENT_LIST_DIR}/ConTratamiento.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConNombretratamiento.h
    ${CMAKE_CURRENT_LIST_DIR}/ConNombretratamiento.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConTextoTratamiento.h
    ${CMAKE_CURRENT_LIST_DIR}/ConTextoTratamiento.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConBusquedaDiagnosticosTratamientos.h
    ${CMAKE_CURRENT_LIST_DIR}/ConBusquedaDiagnosticosTratamientos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RegistroTratamientos.cpp)
