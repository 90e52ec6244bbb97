if(TARGET jq_workspace_qt)
  wedm_bench(scene_qimage_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scene_qimage_bench.cpp
             LIBS jq_workspace_qt jq_engine_testing Qt6::Gui)
endif()
