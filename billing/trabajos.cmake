# Works of a patient: the works window, their notes, budget lines validated into works, cash
# payments, the consultation note and the printed list of works.
target_sources(velmora_billing PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/RegistroTrabajos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Trabajos.h ${CMAKE_CURRENT_LIST_DIR}/Trabajos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConTrabajosConsulta.h ${CMAKE_CURRENT_LIST_DIR}/ConTrabajosConsulta.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConObservacionesTrabajos.h ${CMAKE_CURRENT_LIST_DIR}/ConObservacionesTrabajos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConValidarPresupuesto.h ${CMAKE_CURRENT_LIST_DIR}/ConValidarPresupuesto.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConCobroEfectivo.h ${CMAKE_CURRENT_LIST_DIR}/ConCobroEfectivo.cpp)
