# The commission listing, the listing of consultations by company and the company and tariff
# listings.
target_sources(velmora_billing PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/RegistroListados.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ListadosFacturacion.h ${CMAKE_CURRENT_LIST_DIR}/ListadosFacturacion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VentanaListado.h ${CMAKE_CURRENT_LIST_DIR}/VentanaListado.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConListadoComision.h ${CMAKE_CURRENT_LIST_DIR}/ConListadoComision.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConListadoConsulta.h ${CMAKE_CURRENT_LIST_DIR}/ConListadoConsulta.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConListadoCompanias.h ${CMAKE_CURRENT_LIST_DIR}/ConListadoCompanias.cpp)
