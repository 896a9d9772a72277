# Insurance companies and billing concepts.
target_sources(velmora_billing PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Companias.h
    ${CMAKE_CURRENT_LIST_DIR}/Companias.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Conceptos.h
    ${CMAKE_CURRENT_LIST_DIR}/Conceptos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConConfigurarCompanias.h
    ${CMAKE_CURRENT_LIST_DIR}/ConConfigurarCompanias.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConConfigurarTiposTarifa.h
    ${CMAKE_CURRENT_LIST_DIR}/ConConfigurarTiposTarifa.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConPruebasMedicas.h
    ${CMAKE_CURRENT_LIST_DIR}/ConPruebasMedicas.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConBusquedaConceptosF.h
    ${CMAKE_CURRENT_LIST_DIR}/ConBusquedaConceptosF.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RegistroCompanias.cpp)
