# Doctors' commissions of a charge: the line path, the commissionist path and its dialog.
target_sources(velmora_billing PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ComisionesCobro.h ${CMAKE_CURRENT_LIST_DIR}/ComisionesCobro.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConSeleccionarComisionistas.h ${CMAKE_CURRENT_LIST_DIR}/ConSeleccionarComisionistas.cpp)
