wedm_bench(break_points_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/break_points_bench.cpp LIBS jq_model)
