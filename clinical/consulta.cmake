# The daily consultation hub and the consultation records.
target_sources(velmora_clinical PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/RegistroConsulta.cpp)
