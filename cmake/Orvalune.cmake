# The project's library folders by layer, lowest first; folders of one layer stand side by side.
# A folder's library is named after it ("platform/db" -> platform_db). A library may link libraries
# of lower layers, and of its own layer without a cycle; app/, tests/ and bench/ stand above them all.
set(ORV_LAYERS
  "platform/base"
  "platform/db"
  "platform/data schema"
  "platform/web platform/report"
  "model"
  "shell"
  "billing reporting"
  "tables"
  "patients"
  "insurer tiss hospital outpatient reports/forms"
  "admin")

# The layer number and folder of the project library `name`; both empty for a name outside the list.
function(orv_layer_of name out_layer out_folder)
  set(level 0)
  foreach(layer ${ORV_LAYERS})
    string(REPLACE " " ";" folders "${layer}")
    foreach(folder ${folders})
      string(REPLACE "/" "_" lib "${folder}")
      if(lib STREQUAL name)
        set(${out_layer} ${level} PARENT_SCOPE)
        set(${out_folder} ${folder} PARENT_SCOPE)
        return()
      endif()
    endforeach()
    math(EXPR level "${level} + 1")
  endforeach()
  set(${out_layer} "" PARENT_SCOPE)
  set(${out_folder} "" PARENT_SCOPE)
endfunction()

# orv_library(NAME [DEPS lib ...])
# One static library per folder, made of every .cpp in it; headers are included as
# "folder/file.h" from the project root. Outside tests/ and bench/ the name must be a folder of ORV_LAYERS.
function(orv_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXTRA_SOURCES" ${ARGN})
  orv_layer_of(${name} level folder)
  if(level STREQUAL "" AND NOT CMAKE_CURRENT_SOURCE_DIR MATCHES "^${PROJECT_SOURCE_DIR}/(tests|bench)(/|$)")
    message(FATAL_ERROR "orv_library(${name}): no folder of ORV_LAYERS (cmake/Orvalune.cmake) gives this name")
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources AND NOT ARG_EXTRA_SOURCES)
    return()  # a folder whose first sources have not landed yet
  endif()
  add_library(${name} STATIC ${sources} ${ARG_EXTRA_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY ORV_LIBRARIES ${name})
  orv_link_existing(${name} PUBLIC ${ARG_DEPS})
endfunction()

# Links targets, plain flags and paths. A project library that is no target yet is linked at
# orv_check_layers() if it has become one by then (its folder may have no sources yet); any other
# name is a mistake.
function(orv_link_existing name scope)
  foreach(dep ${ARGN})
    if(TARGET ${dep} OR dep MATCHES "^-|^/")
      target_link_libraries(${name} ${scope} ${dep})
      continue()
    endif()
    orv_layer_of(${dep} level folder)
    if(level STREQUAL "")
      message(FATAL_ERROR "${name}: \"${dep}\" is neither a target nor a library of the project")
    endif()
    set_property(GLOBAL APPEND PROPERTY ORV_PENDING_LINKS "${name}|${scope}|${dep}")
  endforeach()
endfunction()

# Layer of a library for the check: its layer, or above every layer for test helpers.
function(orv_check_level name out)
  orv_layer_of(${name} level folder)
  if(level STREQUAL "")
    list(LENGTH ORV_LAYERS level)
  endif()
  set(${out} ${level} PARENT_SCOPE)
endfunction()

# Sets `out` to TRUE when `from` reaches `to` through the project libraries it links.
function(orv_reaches from to out)
  set(seen ${from})
  set(todo ${from})
  get_property(libraries GLOBAL PROPERTY ORV_LIBRARIES)
  while(todo)
    list(POP_FRONT todo lib)
    get_target_property(deps ${lib} LINK_LIBRARIES)
    foreach(dep ${deps})
      if(dep STREQUAL to)
        set(${out} TRUE PARENT_SCOPE)
        return()
      endif()
      if(dep IN_LIST libraries AND NOT dep IN_LIST seen)
        list(APPEND seen ${dep})
        list(APPEND todo ${dep})
      endif()
    endforeach()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# Called once every folder is added: makes the pending links and fails the configure when a library
# links one of a higher layer, or one of its own layer that links it back.
function(orv_check_layers)
  get_property(pending GLOBAL PROPERTY ORV_PENDING_LINKS)
  foreach(link ${pending})
    string(REPLACE "|" ";" parts "${link}")
    list(GET parts 0 name)
    list(GET parts 1 scope)
    list(GET parts 2 dep)
    if(TARGET ${dep})
      target_link_libraries(${name} ${scope} ${dep})
    endif()
  endforeach()
  get_property(libraries GLOBAL PROPERTY ORV_LIBRARIES)
  foreach(lib ${libraries})
    orv_check_level(${lib} level)
    get_target_property(deps ${lib} LINK_LIBRARIES)
    foreach(dep ${deps})
      if(NOT dep IN_LIST libraries)
        continue()
      endif()
      orv_check_level(${dep} dep_level)
      if(dep_level GREATER level)
        message(FATAL_ERROR "${lib} links ${dep}, a library of a higher layer (ORV_LAYERS in cmake/Orvalune.cmake)")
      endif()
      if(dep_level EQUAL level)
        orv_reaches(${dep} ${lib} back)
        if(back)
          message(FATAL_ERROR "${lib} links ${dep}, which links ${lib} back")
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()

# Test helpers compiled once into a library of tests/support (orv_test_helper): a program of the
# helper's folder links that library instead of compiling the helper again.
function(orv_test_helper library source)
  set_property(GLOBAL APPEND PROPERTY ORV_TEST_HELPERS "${source}|${library}")
endfunction()

# Removes the shared helpers from `sources_var` and links their libraries to `name`.
function(orv_take_helpers name sources_var)
  set(sources ${${sources_var}})
  set(libraries "")  # not a caller's variable of that name
  get_property(helpers GLOBAL PROPERTY ORV_TEST_HELPERS)
  foreach(helper ${helpers})
    string(REPLACE "|" ";" parts "${helper}")
    list(GET parts 0 source)
    list(GET parts 1 library)
    if(source IN_LIST sources)
      list(REMOVE_ITEM sources ${source})
      list(APPEND libraries ${library})
    endif()
  endforeach()
  set(${sources_var} ${sources} PARENT_SCOPE)
  set(${name}_helpers ${libraries} PARENT_SCOPE)
endfunction()

# Test programs compile their own code without optimising it: what they test is the libraries, built at
# the build type's level; optimising the test files themselves (GoogleTest's macros) only made them slower
# to compile.
function(orv_test_optimization name)
  target_compile_options(${name} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O0>)
  set_property(TARGET ${name} PROPERTY ORV_TEST_PROGRAM TRUE)
endfunction()

# orv_test(NAME [SHARDS n] [DEPS lib ...])
# One test program per folder under tests/, made of every .cpp in it, run by ctest as a whole or, with
# SHARDS, as n tests NAME_0 .. NAME_n-1 that share its cases out.
function(orv_test name)
  cmake_parse_arguments(ARG "" "SHARDS" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  orv_take_helpers(${name} sources)
  add_executable(${name} ${sources})
  orv_test_optimization(${name})
  target_link_libraries(${name} PRIVATE ${${name}_helpers})
  orv_link_existing(${name} PRIVATE ${ARG_DEPS})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set(env "ORVALUNE_SOURCE=${PROJECT_SOURCE_DIR};ORVALUNE_BUILD=${PROJECT_BINARY_DIR}")
  if(NOT ARG_SHARDS)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 1800)
    return()
  endif()
  # A long program runs as SHARDS processes side by side, each a share of its tests.
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(i RANGE ${last})
    add_test(NAME ${name}_${i} COMMAND ${name})
    set_tests_properties(${name}_${i} PROPERTIES
      ENVIRONMENT "${env};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${i}"
      COST 1000  # started first by a run that has no times of its own yet
      TIMEOUT 1800)
  endforeach()
endfunction()

# The browser tests' common settings: the client folder playwright-core is installed in, and the file the
# run's shared browser gives its address in (tests/support/navegador.mjs, fixture orv_navegador).
set(ORV_CLIENT_DIR ${PROJECT_SOURCE_DIR}/platform/web/client)
set(ORV_NAVEGADOR_FILE ${PROJECT_BINARY_DIR}/tests/navegador.json)

# orv_browser_test(NAME SCRIPT [TIMEOUT seconds] [ENVIRONMENT var=value...])
# A browser test node runs (none without node; skipped, exit 77, without Chromium or playwright-core), in
# the run's shared browser; five minutes unless TIMEOUT says.
function(orv_browser_test name script)
  if(NOT NODE_PROGRAM)
    return()
  endif()
  cmake_parse_arguments(ARG "" "TIMEOUT" "ENVIRONMENT" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND ${NODE_PROGRAM} ${script})
  set(env "ORV_CLIENT_DIR=${ORV_CLIENT_DIR}" "ORV_NAVEGADOR=${ORV_NAVEGADOR_FILE}" ${ARG_ENVIRONMENT})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" FIXTURES_REQUIRED orv_navegador
    SKIP_RETURN_CODE 77 TIMEOUT ${ARG_TIMEOUT})
endfunction()

# orv_e2e(NAME SCRIPT file.mjs [DEPS lib ...] [SOURCES file ...] [ENVIRONMENT var=value ...])
# A browser test: the folder's .cpp files and SOURCES make its server NAME_server, and node runs SCRIPT
# against it.
function(orv_e2e name)
  cmake_parse_arguments(ARG "" "SCRIPT" "DEPS;SOURCES;ENVIRONMENT" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(APPEND sources ${ARG_SOURCES})
  orv_take_helpers(${name}_server sources)
  add_executable(${name}_server ${sources})
  target_link_libraries(${name}_server PRIVATE ${${name}_server_helpers})
  orv_link_existing(${name}_server PRIVATE ${ARG_DEPS})
  target_include_directories(${name}_server PRIVATE ${PROJECT_SOURCE_DIR})
  orv_browser_test(${name} ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_SCRIPT}
    ENVIRONMENT "ORV_E2E_SERVER=$<TARGET_FILE:${name}_server>" ${ARG_ENVIRONMENT})
endfunction()

# orv_bench(NAME [DEPS lib ...]): one benchmark program per folder under bench/.
function(orv_bench name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  orv_link_existing(${name} PRIVATE ${ARG_DEPS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# orv_embed(OUT_VAR NAME files...)
# Compiles files into the program: orv::embedded::NAME_files() lists {file name, contents}.
function(orv_embed out_var name)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded_${name}.cpp)
  set(files ${ARGN})
  string(REPLACE ";" "|" files_arg "${files}")
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DNAME=${name} "-DFILES=${files_arg}"
            -P ${PROJECT_SOURCE_DIR}/cmake/embed.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/embed.cmake
    COMMENT "Embedding ${name}"
    VERBATIM)
  set(${out_var} ${out} PARENT_SCOPE)
endfunction()

# Every target defined in `dir` and the folders below it.
function(orv_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    orv_targets_below(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Sets `out` to TRUE when target `from` links `to`, directly or through the targets it links.
function(orv_target_reaches from to out)
  set(seen ${from})
  set(todo ${from})
  while(todo)
    list(POP_FRONT todo t)
    get_target_property(deps ${t} LINK_LIBRARIES)
    get_target_property(interface ${t} INTERFACE_LINK_LIBRARIES)
    foreach(dep ${deps} ${interface})
      if(dep STREQUAL to)
        set(${out} TRUE PARENT_SCOPE)
        return()
      endif()
      if(TARGET ${dep} AND NOT dep IN_LIST seen)
        list(APPEND seen ${dep})
        list(APPEND todo ${dep})
      endif()
    endforeach()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# Called after orv_check_layers(): with ORV_PCH, gives every C++ target of the project one of a few shared
# precompiled headers: the standard library, plus the forms' common headers for a target that links the
# billing data module, plus GoogleTest for a test program (at the test programs' -O0). Each is compiled
# once and reused.
function(orv_precompiled_headers)
  if(NOT ORV_PCH)
    return()
  endif()
  set(std_headers <algorithm> <array> <atomic> <chrono> <cstdint> <deque> <filesystem> <fstream> <functional>
      <map> <memory> <mutex> <optional> <set> <sstream> <stdexcept> <string> <string_view> <thread> <tuple>
      <unordered_map> <utility> <variant> <vector>)
  set(form_headers "platform/web/form.h" "platform/web/controls.h" "platform/web/db_controls.h"
      "platform/web/session.h" "shell/u_dm_principal.h" "billing/u_dm_ovlu.h")
  set(source ${PROJECT_BINARY_DIR}/orv_pch.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// The translation unit that compiles a shared precompiled header.\n")
  orv_targets_below(${PROJECT_SOURCE_DIR} targets)

  set(kinds std std_gtest)
  if(TARGET billing)
    list(APPEND kinds forms forms_gtest)
  endif()
  foreach(kind ${kinds})
    set(pch orv_pch_${kind})
    add_library(${pch} OBJECT ${source})
    target_include_directories(${pch} PRIVATE ${PROJECT_SOURCE_DIR})
    set(headers ${std_headers})
    if(kind MATCHES "^forms")
      target_link_libraries(${pch} PRIVATE billing)
      list(APPEND headers ${form_headers})
    endif()
    if(kind MATCHES "gtest$")
      target_link_libraries(${pch} PRIVATE GTest::gtest)
      list(APPEND headers <gtest/gtest.h>)
      orv_test_optimization(${pch})  # as the test programs that use it
    endif()
    target_precompile_headers(${pch} PRIVATE ${headers})
  endforeach()

  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    get_target_property(sources ${t} SOURCES)
    if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$" OR NOT sources MATCHES "\\.cpp")
      continue()
    endif()
    # The data module's own library and those it links compile before the header that holds it.
    set(kind std)
    if(TARGET billing)
      orv_target_reaches(${t} billing forms)
      if(forms)
        set(kind forms)
      endif()
    endif()
    # GoogleTest's header for the test programs, compiled as they are (a benchmark may link GoogleTest too).
    get_target_property(test_program ${t} ORV_TEST_PROGRAM)
    if(test_program)
      set(kind ${kind}_gtest)
    endif()
    set_property(TARGET ${t} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM orv_pch_${kind})
  endforeach()
endfunction()
