# Budgets: standard and patient budgets, their line dialogs (also those of the works), the
# budget search and notes, the printed budget and the budget summary.
target_sources(velmora_billing PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/RegistroPresupuestos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Presupuestos.h ${CMAKE_CURRENT_LIST_DIR}/Presupuestos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ResumenPresupuestos.h ${CMAKE_CURRENT_LIST_DIR}/ResumenPresupuestos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VentanaPresupuesto.h ${CMAKE_CURRENT_LIST_DIR}/VentanaPresupuesto.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DialogosLinea.h ${CMAKE_CURRENT_LIST_DIR}/DialogosLinea.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConPresupuestoEstandar.h ${CMAKE_CURRENT_LIST_DIR}/ConPresupuestoEstandar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConPresupuesto.h ${CMAKE_CURRENT_LIST_DIR}/ConPresupuesto.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConBuscarPresupuesto.h ${CMAKE_CURRENT_LIST_DIR}/ConBuscarPresupuesto.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConObservacionesPresupuestos.h ${CMAKE_CURRENT_LIST_DIR}/ConObservacionesPresupuestos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConIntroTrabajosEstandar.h ${CMAKE_CURRENT_LIST_DIR}/ConIntroTrabajosEstandar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConModificarTrabajosEstandar.h ${CMAKE_CURRENT_LIST_DIR}/ConModificarTrabajosEstandar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConIntroTrabajos.h ${CMAKE_CURRENT_LIST_DIR}/ConIntroTrabajos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConModificarTrabajos.h ${CMAKE_CURRENT_LIST_DIR}/ConModificarTrabajos.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConIntroTrabajos2.h ${CMAKE_CURRENT_LIST_DIR}/ConIntroTrabajos2.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConModificarTrabajos2.h ${CMAKE_CURRENT_LIST_DIR}/ConModificarTrabajos2.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConResumenPresupuestos.h ${CMAKE_CURRENT_LIST_DIR}/ConResumenPresupuestos.cpp)
