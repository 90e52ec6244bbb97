if(TARGET dorvel_ui)
  wedm_bench(dorvel_search_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dorvel_search_bench.cpp
             LIBS dorvel_ui Qt6::Widgets)
endif()
