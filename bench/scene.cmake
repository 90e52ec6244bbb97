wedm_bench(scene_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scene_bench.cpp LIBS jq_engine_testing jq_workspace_engine)
