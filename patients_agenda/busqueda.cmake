# The patient search, the quick creation and the patient dialogs.
target_sources(velmora_patients_agenda PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/RegistroBusquedaPacientes.cpp)
