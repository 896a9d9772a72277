# The next visit proposed while charging.
target_sources(velmora_billing PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/RegistroProximaConsulta.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProximaConsulta.h ${CMAKE_CURRENT_LIST_DIR}/ProximaConsulta.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConProximaConsulta.h ${CMAKE_CURRENT_LIST_DIR}/ConProximaConsulta.cpp)
