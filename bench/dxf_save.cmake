wedm_bench(dxf_save_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dxf_save_bench.cpp LIBS jq_model)
