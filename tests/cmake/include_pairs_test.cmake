# Runs cmake/include_pairs.cmake on small trees, one per case, and checks that it fails with the expected
# message or passes. Each case lists "file: included name" lines.

function(check_case name expected)
  set(dir ${WORK}/${name})
  file(REMOVE_RECURSE ${dir})
  foreach(line ${ARGN})
    string(REGEX MATCH "^([^:]+): (.*)$" _ "${line}")
    file(APPEND ${dir}/${CMAKE_MATCH_1} "#include \"${CMAKE_MATCH_2}\"\n")
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${dir} -P ${SOURCE}/cmake/include_pairs.cmake
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expected STREQUAL "ok")
    if(NOT rc EQUAL 0)
      message(SEND_ERROR "${name}: check failed\n${err}")
    endif()
  elseif(rc EQUAL 0)
    message(SEND_ERROR "${name}: check passed, expected \"${expected}\"")
  elseif(NOT err MATCHES "${expected}")
    message(SEND_ERROR "${name}: expected \"${expected}\" in\n${err}")
  endif()
endfunction()

# Downward includes, includes inside a folder, a name beside the file and the test tree above all.
check_case(downward ok
  "tables/f_cid.cpp: billing/u_dm_ovlu.h"
  "tables/f_cid.cpp: tables/u_cadastro.h"
  "tables/f_cid.cpp: u_local.h"
  "insurer/f_conta.cpp: tables/u_pesquisas.h"
  "tests/insurer/conta_test.cpp: insurer/f_conta.h"
  "platform/web/form.cpp: platform/base/text.h")
check_case(pair "billing <-> tables: billing/u_dm_ovlu.h includes tables/u_listas.h, tables/f_cid.cpp includes billing/u_dm_ovlu.h"
  "tables/f_cid.cpp: billing/u_dm_ovlu.h"
  "billing/u_dm_ovlu.h: tables/u_listas.h")
# The library folders under one top folder are folders of their own.
check_case(nested_pair "platform/report <-> platform/web"
  "platform/web/grid.cpp: platform/report/report.h"
  "platform/report/export.cpp: platform/web/session.h")
check_case(nested_apart ok
  "reports/forms/f_rel.cpp: reporting/u_relatorio_padrao.h"
  "reporting/u_srv.cpp: platform/web/form.h")
# Library folders under one top folder are apart, but their top folder is one folder too: the report
# forms and another layer including each other through different library folders are a pair.
check_case(top_pair "reports <-> tables: reports/engine/u_srv.cpp includes tables/u_listas.h, tables/f_cid.cpp includes reports/forms/f_rel.h|reports <-> tables: .*tables/f_cid.cpp includes reports/forms/f_rel.h"
  "reports/engine/u_srv.cpp: tables/u_listas.h"
  "tables/f_cid.cpp: reports/forms/f_rel.h")
# Each pair is named, not only the first found.
check_case(two_pairs "patients <-> shell.*insurer <-> tiss|insurer <-> tiss.*patients <-> shell"
  "shell/f_main.cpp: patients/f_paciente.h"
  "patients/f_paciente.cpp: shell/u_dm_principal.h"
  "tiss/f_tiss.cpp: insurer/f_conta.h"
  "insurer/f_conta.cpp: tiss/u_lote.h")
# A build tree inside the sources is not read.
check_case(build_tree ok
  "tables/f_cid.cpp: billing/u_dm_ovlu.h"
  "build/billing/gerado.cpp: tables/f_cid.h")

# A relative SOURCE reads the same files as an absolute one.
set(relative_dir ${WORK}/relative)
file(REMOVE_RECURSE ${relative_dir})
file(WRITE ${relative_dir}/tables/f_cid.cpp "#include \"billing/u_dm_ovlu.h\"\n")
file(WRITE ${relative_dir}/billing/u_dm_ovlu.h "#include \"tables/u_listas.h\"\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=relative -P ${SOURCE}/cmake/include_pairs.cmake
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "billing <-> tables")
  message(SEND_ERROR "relative SOURCE: expected the pair billing <-> tables, got\n${err}")
endif()
