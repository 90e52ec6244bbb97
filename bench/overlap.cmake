wedm_bench(overlap_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/overlap_bench.cpp LIBS jq_model)
