# The cash book and its report.
target_sources(velmora_billing PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/RegistroCaja.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Caja.h ${CMAKE_CURRENT_LIST_DIR}/Caja.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConDiarioDeCaja.h ${CMAKE_CURRENT_LIST_DIR}/ConDiarioDeCaja.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConEntregaApuntes.h ${CMAKE_CURRENT_LIST_DIR}/ConEntregaApuntes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConModificarApunte.h ${CMAKE_CURRENT_LIST_DIR}/ConModificarApunte.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConListadoDeCaja.h ${CMAKE_CURRENT_LIST_DIR}/ConListadoDeCaja.cpp)
