# The cash book and its report.
target_sources(velmora_billing PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/RegistroCaja.cpp)
