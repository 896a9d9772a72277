# Insurance companies and billing concepts.
target_sources(velmora_billing PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/RegistroCompanias.cpp)
