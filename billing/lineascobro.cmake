# The charge line dialogs: the concept search and the line editor.
target_sources(velmora_billing PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/RegistroLineasCobro.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConBusquedaPruebas.h ${CMAKE_CURRENT_LIST_DIR}/ConBusquedaPruebas.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConModificarCosteConsulta.h ${CMAKE_CURRENT_LIST_DIR}/ConModificarCosteConsulta.cpp)
