# The history of modifications: its browser, the read-only viewers of the consultation
# snapshots and of the patients' and reports' versions, and "Cierre" of every open consultation.
target_sources(velmora_clinical PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/VisoresModificaciones.h
    ${CMAKE_CURRENT_LIST_DIR}/VisoresModificaciones.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConConsultaDiariaP.h
    ${CMAKE_CURRENT_LIST_DIR}/ConConsultaDiariaP.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConPacientesP.h
    ${CMAKE_CURRENT_LIST_DIR}/ConPacientesP.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConInformespacientesP.h
    ${CMAKE_CURRENT_LIST_DIR}/ConInformespacientesP.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RegistroModificaciones.cpp)
