# Configures one small project per case with the project's cmake/Orvalune.cmake and checks that it
# fails, with the expected message, or succeeds. Each case lists "folder: orv_library call" lines.

function(configure_case name expected)
  set(dir ${WORK}/${name})
  file(REMOVE_RECURSE ${dir})
  set(top "cmake_minimum_required(VERSION 3.20)\nproject(${name} LANGUAGES CXX)\n")
  string(APPEND top "include(${SOURCE}/cmake/Orvalune.cmake)\n")
  foreach(line ${ARGN})
    string(REGEX MATCH "^([^:]+): (.*)$" _ "${line}")
    set(folder ${CMAKE_MATCH_1})
    file(WRITE ${dir}/src/${folder}/CMakeLists.txt "${CMAKE_MATCH_2}\n")
    # "orv_library(x)" alone: a folder whose sources have not landed yet.
    if(NOT CMAKE_MATCH_2 MATCHES "^#")
      file(WRITE ${dir}/src/${folder}/a.cpp "int f_${name}() { return 0; }\n")
    endif()
    string(APPEND top "add_subdirectory(${folder})\n")
  endforeach()
  string(APPEND top "orv_check_layers()\n")
  file(WRITE ${dir}/src/CMakeLists.txt "${top}")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${dir}/src -B ${dir}/build -G ${GENERATOR}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expected STREQUAL "ok")
    if(NOT rc EQUAL 0)
      message(SEND_ERROR "${name}: configure failed\n${err}")
    endif()
  elseif(rc EQUAL 0)
    message(SEND_ERROR "${name}: configure passed, expected \"${expected}\"")
  elseif(NOT err MATCHES "${expected}")
    message(SEND_ERROR "${name}: expected \"${expected}\" in\n${err}")
  endif()
endfunction()

# Downward links, a same-layer link, and a known library folder without sources yet.
configure_case(ordered ok
  "platform/base: orv_library(platform_base)"
  "model: orv_library(model DEPS platform_base)"
  "shell: orv_library(shell DEPS model platform_base tables)"
  "billing: orv_library(billing DEPS shell)"
  "patients: orv_library(patients DEPS billing)"
  "insurer: orv_library(insurer DEPS patients)"
  "tiss: orv_library(tiss DEPS insurer billing)"
  "tables: # orv_library(tables)")
configure_case(subsystem_below_tables "tables links insurer, a library of a higher layer"
  "insurer: orv_library(insurer)"
  "tables: orv_library(tables DEPS insurer)")
configure_case(upward "model links shell, a library of a higher layer"
  "model: orv_library(model DEPS shell)"
  "shell: orv_library(shell)")
configure_case(upward_by_hand "platform_db links shell, a library of a higher layer"
  "platform/db: orv_library(platform_db)"
  "shell: orv_library(shell)\ntarget_link_libraries(platform_db PUBLIC shell)")
configure_case(same_layer_cycle "links (insurer|tiss), which links (insurer|tiss) back"
  "insurer: orv_library(insurer DEPS tiss)"
  "tiss: orv_library(tiss DEPS insurer)")
configure_case(unknown_name "\"platform_dta\" is neither a target nor a library of the project"
  "platform/data: orv_library(platform_data)"
  "shell: orv_library(shell DEPS platform_dta)")
configure_case(unknown_library "orv_library\\(billing_nfe\\): no folder of ORV_LAYERS"
  "billing/nfe: orv_library(billing_nfe)")
# The subsystems still to come: the report forms beside the billing subsystems, administration above them,
# the report service below the reference tables.
configure_case(new_subsystems ok
  "patients: orv_library(patients)"
  "reporting: orv_library(reporting)"
  "hospital: orv_library(hospital DEPS patients reporting)"
  "outpatient: orv_library(outpatient DEPS hospital)"
  "reports/forms: orv_library(reports_forms DEPS outpatient)"
  "admin: orv_library(admin DEPS reports_forms hospital)")
configure_case(subsystem_links_admin "hospital links admin, a library of a higher layer"
  "admin: orv_library(admin)"
  "hospital: orv_library(hospital DEPS admin)")
configure_case(report_service_links_tables "reporting links tables, a library of a higher layer"
  "tables: orv_library(tables)"
  "reporting: orv_library(reporting DEPS tables)")
configure_case(report_forms_cycle "links (tiss|reports_forms), which links (tiss|reports_forms) back"
  "tiss: orv_library(tiss DEPS reports_forms)"
  "reports/forms: orv_library(reports_forms DEPS tiss)")
