# Tariffs per company and the doctors' commission percentages.
target_sources(velmora_billing PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/RegistroTarifas.cpp)
