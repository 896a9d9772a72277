# The charge of a consultation: its two windows and the numbering, cash row and receipt of "Cobro".
target_sources(velmora_billing PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/RegistroCobro.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Cobro.h ${CMAKE_CURRENT_LIST_DIR}/Cobro.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConFinConsulta.h ${CMAKE_CURRENT_LIST_DIR}/ConFinConsulta.cpp)
