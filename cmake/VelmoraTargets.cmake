# Shared settings for every Velmora target: warnings, Qt modules, definitions.
# No precompiled header: a Qt one runs to hundreds of megabytes, which every compiler process
# maps; measured here it made a parallel build four times slower, and ccache cannot cache it.

set(VELMORA_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)

function(velmora_target_defaults target)
    target_compile_options(${target} PRIVATE ${VELMORA_WARNINGS})
    target_link_libraries(${target} PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql)
    target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER
        QT_NO_CAST_FROM_BYTEARRAY VELMORA_VERSION="${PROJECT_VERSION}")
endfunction()

# A library of the system: sources given, links given.
function(velmora_add_library target)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_LINKS})
    velmora_target_defaults(${target})
endfunction()
