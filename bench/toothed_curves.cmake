wedm_bench(toothed_curves_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/toothed_curves_bench.cpp LIBS curves_core chain_core)
