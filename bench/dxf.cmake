wedm_bench(dxf_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dxf_bench.cpp LIBS jq_model)
