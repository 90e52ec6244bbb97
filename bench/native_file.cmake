wedm_bench(native_file_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/native_file_bench.cpp LIBS jq_model)
