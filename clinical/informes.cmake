# Report types and the reports of a consultation.
target_sources(velmora_clinical PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Informes.h
    ${CMAKE_CURRENT_LIST_DIR}/Informes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConConfigurarInformes.h
    ${CMAKE_CURRENT_LIST_DIR}/ConConfigurarInformes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorInforme.h
    ${CMAKE_CURRENT_LIST_DIR}/EditorInforme.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConTipoInforme.h
    ${CMAKE_CURRENT_LIST_DIR}/ConTipoInforme.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConInformesPacientes.h
    ${CMAKE_CURRENT_LIST_DIR}/ConInformesPacientes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConInformePaciente.h
    ${CMAKE_CURRENT_LIST_DIR}/ConInformePaciente.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RegistroInformes.cpp)
