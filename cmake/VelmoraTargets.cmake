# Shared settings for every Velmora target: warnings, the Qt precompiled header.

set(VELMORA_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)

set(VELMORA_PCH_HEADERS
    <QtCore/QtCore>
    <QtGui/QtGui>
    <QtWidgets/QtWidgets>
    <QtSql/QtSql>
    <memory>
    <optional>
    <string>
    <vector>
    <functional>
)

function(velmora_target_defaults target)
    target_compile_options(${target} PRIVATE ${VELMORA_WARNINGS})
    # Same Qt modules everywhere, so every target's macros match the shared precompiled header.
    target_link_libraries(${target} PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql)
    target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER
        QT_NO_CAST_FROM_BYTEARRAY VELMORA_VERSION="${PROJECT_VERSION}")
    # One precompiled header built once and reused by every target with the same flags.
    if(TARGET velmora_pch AND NOT "${target}" STREQUAL "velmora_pch")
        target_precompile_headers(${target} REUSE_FROM velmora_pch)
    endif()
endfunction()

# A library of the system: sources given, links given.
function(velmora_add_library target)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_LINKS})
    velmora_target_defaults(${target})
endfunction()

# The PCH carrier: compiled with the same flags as every other target.
add_library(velmora_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
target_link_libraries(velmora_pch PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql)
target_compile_options(velmora_pch PRIVATE ${VELMORA_WARNINGS})
target_compile_definitions(velmora_pch PRIVATE QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER
    QT_NO_CAST_FROM_BYTEARRAY VELMORA_VERSION="${PROJECT_VERSION}")
target_precompile_headers(velmora_pch PRIVATE ${VELMORA_PCH_HEADERS})
