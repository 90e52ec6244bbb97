wedm_bench(code_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/code_bench.cpp LIBS jq_code jq_model)
