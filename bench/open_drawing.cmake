if(TARGET jq_workspace_qt)
  wedm_bench(open_drawing_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/open_drawing_bench.cpp
             LIBS jq_workspace_qt)
endif()
