wedm_bench(smooth_curves_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/smooth_curves_bench.cpp LIBS curves_core)
