wedm_bench(fee_list_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fee_list_bench.cpp LIBS fendra_ui)
