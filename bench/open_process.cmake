if(TARGET JQ)
  wedm_bench(open_process_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/open_process_bench.cpp
             LIBS jq_workspace_qt)
  # It starts the program itself.
  add_dependencies(open_process_bench JQ)
endif()
