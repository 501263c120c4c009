# orv_library(NAME [DEPS lib ...])
# One static library per folder, made of every .cpp in it; headers are included as
# "folder/file.h" from the project root. Dependencies that are not targets (yet) are skipped.
function(orv_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXTRA_SOURCES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources AND NOT ARG_EXTRA_SOURCES)
    return()  # a folder whose first sources have not landed yet
  endif()
  add_library(${name} STATIC ${sources} ${ARG_EXTRA_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  orv_link_existing(${name} PUBLIC ${ARG_DEPS})
endfunction()

# Links the dependencies that exist as targets (or are plain flags and paths).
function(orv_link_existing name scope)
  foreach(dep ${ARGN})
    if(TARGET ${dep} OR dep MATCHES "^-|^/")
      target_link_libraries(${name} ${scope} ${dep})
    endif()
  endforeach()
endfunction()

# orv_test(NAME [DEPS lib ...])
# One test program per folder under tests/, made of every .cpp in it, run by ctest as a whole.
function(orv_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  orv_link_existing(${name} PRIVATE ${ARG_DEPS})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "ORVALUNE_SOURCE=${PROJECT_SOURCE_DIR};ORVALUNE_BUILD=${PROJECT_BINARY_DIR}"
    TIMEOUT 900)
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
