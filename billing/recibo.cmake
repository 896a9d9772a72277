# The receipt of a charge.
target_sources(velmora_billing PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ReciboConsulta.h ${CMAKE_CURRENT_LIST_DIR}/ReciboConsulta.cpp)
