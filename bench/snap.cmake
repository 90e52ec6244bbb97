wedm_bench(snap_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/snap_bench.cpp LIBS jq_engine_testing jq_workspace_engine)
