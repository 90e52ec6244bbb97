wedm_bench(text_codec_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/text_codec_bench.cpp LIBS platform)
