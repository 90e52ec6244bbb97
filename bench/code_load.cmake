wedm_bench(code_load_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/code_load_bench.cpp
           LIBS jq_code jq_model pikmor_core)
