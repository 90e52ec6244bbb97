wedm_bench(link_symbols_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/link_symbols_bench.cpp LIBS vostel_engine)
