wedm_bench(curve_fit_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/curve_fit_bench.cpp LIBS jq_model)
