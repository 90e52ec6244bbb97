wedm_bench(wirepath_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/wirepath_bench.cpp LIBS jq_code)
