# Shared settings for every Velmora target: warnings, Qt modules, definitions.
# No precompiled header: a Qt one runs to hundreds of megabytes, which every compiler process
# maps; measured here it made a parallel build four times slower, and ccache cannot cache it.

set(VELMORA_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)

# In a unity batch the names every window file gives its own constants in its anonymous namespace
# (its form name `kFormulario`, its date format `kFormatoFecha`) would be defined several times:
# each file's are renamed apart (kFormulario_unity_<id>, from the per-file id CMake defines) while
# its batch compiles. No header may use these names.
set(VELMORA_UNITY_FILE_LOCAL_NAMES kFormulario kFormatoFecha)
set(CMAKE_UNITY_BUILD_UNIQUE_ID VELMORA_UNITY_ID)
set(VELMORA_UNITY_BEFORE "#define VELMORA_UNITY_JOIN2(a, b) a##_##b\n#define VELMORA_UNITY_JOIN(a, b) VELMORA_UNITY_JOIN2(a, b)")
set(VELMORA_UNITY_AFTER "")
foreach(name IN LISTS VELMORA_UNITY_FILE_LOCAL_NAMES)
    string(APPEND VELMORA_UNITY_BEFORE "\n#define ${name} VELMORA_UNITY_JOIN(${name}, VELMORA_UNITY_ID)")
    string(APPEND VELMORA_UNITY_AFTER "#undef ${name}\n")
endforeach()

function(velmora_target_defaults target)
    set_target_properties(${target} PROPERTIES
        UNITY_BUILD_CODE_BEFORE_INCLUDE "${VELMORA_UNITY_BEFORE}"
        UNITY_BUILD_CODE_AFTER_INCLUDE "${VELMORA_UNITY_AFTER}")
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

# Leaves the named source files of the current folder out of their target's unity batches (see
# VELMORA_UNITY_BUILD in the top CMakeLists.txt): for a file whose file-local names clash with
# another file's of the same target. Each such file is then compiled on its own.
function(velmora_no_unity)
    set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
