# "Cobro" of the daily consultation: the charge window's caller.
target_sources(velmora_clinical PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CobroConsultaDiaria.h ${CMAKE_CURRENT_LIST_DIR}/CobroConsultaDiaria.cpp)
# The hub opens the charge and deleting a consultation gives back its lines' commissions.
target_link_libraries(velmora_clinical PRIVATE velmora_billing)
