wedm_bench(undo_purge_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/undo_purge_bench.cpp LIBS jq_model)
